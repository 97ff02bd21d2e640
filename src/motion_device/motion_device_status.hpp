#pragma once
#include <optional>
#include <string>

#include "shell/app_handle.hpp"
#include "shell/json.hpp"
#include "shell/result.hpp"

namespace motion_device {

// Shown whenever the port's own description is not used.
inline constexpr const char* kDeviceName = "XIAO nRF52840 Sense Plus";

struct MotionDeviceStatus {
  bool connected = false;
  std::optional<std::string> port_name;
  std::optional<std::string> device_name;
};

// {"connected","portName","deviceName"} in this order, null for absent names.
shell::json motion_device_status_json(const MotionDeviceStatus& status);

// Emits `motion-device-status`; callers ignore the outcome.
shell::Result<void> emit_motion_device_status(shell::EventSink* events, const MotionDeviceStatus& status);

}  // namespace motion_device
