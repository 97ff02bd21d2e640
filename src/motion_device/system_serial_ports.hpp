#pragma once
#include <memory>

#include "motion_device/serial_port.hpp"

namespace motion_device {

// The system's ports as libserialport lists them, in its order.
shell::Result<std::vector<SerialPortInfo>> list_system_serial_ports();

// Production ports: libserialport's listing, opened as terminal devices.
std::shared_ptr<SerialPorts> system_serial_ports();

}  // namespace motion_device
