#pragma once
#include <memory>
#include <string>

#include "motion_device/serial_port.hpp"

namespace motion_device {

// Opens a terminal device for the sensor: raw mode, 115200 8N1, no flow
// control, DTR and RTS lowered, exclusive. The error is the system's text.
shell::Result<std::unique_ptr<SerialPort>> open_tty_port(const std::string& name);

}  // namespace motion_device
