#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "motion_device/serial_port.hpp"
#include "shell/app_handle.hpp"

namespace motion_device {

// Body of the reader thread: frames lines, emits `motion-tap` for each tap
// line (stamped with the host clock of the read that completed it), and when stopped or when the port fails
// clears `alive`, emits the disconnected status once and closes the port.
void read_motion_device_lines(std::shared_ptr<shell::EventSink> events, std::string port_name,
                              std::unique_ptr<SerialPort> port, std::shared_ptr<std::atomic<bool>> stop,
                              std::shared_ptr<std::atomic<bool>> alive);

}  // namespace motion_device
