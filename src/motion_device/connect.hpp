#pragma once
#include <memory>

#include "motion_device/motion_device_state.hpp"
#include "shell/app_handle.hpp"
#include "shell/invoke.hpp"

namespace motion_device {

// Finds, opens and starts reading the USB wrist sensor, or reports the live
// connection already held. Answers a MotionDeviceStatus or an error text.
shell::Result<shell::json> connect_motion_device(MotionDeviceState& state,
                                                 const std::shared_ptr<shell::EventSink>& events);

// Bridge entry: runs inline on the main thread.
void connect_motion_device_command(shell::Invoke& invoke);

}  // namespace motion_device
