#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/json.hpp"

namespace motion_device {

// One tap reported by the USB wrist sensor (payload of `motion-tap`).
struct MotionTap {
  std::uint64_t peak_us = 0;
  std::uint64_t detected_us = 0;
  double latency_ms = 0;
  std::string source;
  // Host monotonic ms at the read that completed the line; set by the reader.
  std::optional<double> host_time_ms;
};

// The sensor's line protocol: "TAP,<peak>,detected_us=..,latency_ms=..[,source=..]".
// Empty for anything that is not a valid tap line.
std::optional<MotionTap> parse_tap_line(std::string_view line);

// Keys in the order pages rely on, `hostTimeMs` last and only when stamped;
// a latency that is not finite is null.
shell::json motion_tap_json(const MotionTap& tap);

}  // namespace motion_device
