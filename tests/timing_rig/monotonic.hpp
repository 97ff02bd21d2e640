#pragma once

#include <time.h>

namespace timing_rig {

// CLOCK_MONOTONIC in milliseconds, with fraction: the clock every time the rig reports is on.
inline double monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace timing_rig
