#pragma once
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "shell/json.hpp"

// A motion-tap payload without its host stamp, once the stamp is checked to be
// the last key and to lie within [from, to] of the host's monotonic clock.
inline std::string unstamped(shell::json payload, double from, double to) {
  EXPECT_EQ(payload.empty() ? "" : std::prev(payload.end()).key(), "hostTimeMs");
  const double at = payload.value("hostTimeMs", -1.0);
  EXPECT_GE(at, from);
  EXPECT_LE(at, to);
  payload.erase("hostTimeMs");
  return payload.dump();
}
