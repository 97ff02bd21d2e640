#pragma once
#include <string>

#include "motion_device/serial_port.hpp"

namespace motion_device {

// Whether a listed port is the USB wrist sensor.
bool is_motion_device_port(const SerialPortInfo& port);

// The name shown for a chosen port: its USB product text, else its USB
// manufacturer text, else the board's name.
std::string motion_device_name(const SerialPortInfo& port);

}  // namespace motion_device
