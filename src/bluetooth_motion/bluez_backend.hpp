#pragma once
#include <memory>
#include <optional>
#include <string>

#include "bluetooth_motion/ble_backend.hpp"

namespace bluetooth_motion {

// The Bluetooth LE central over BlueZ's D-Bus API (org.bluez: Adapter1,
// Device1, GattService1, GattCharacteristic1). With no `bus_address` it uses
// the system bus. The bus is opened on first use, so a machine without a
// system bus or without BlueZ still starts; the scan then reports that no
// adapter can be read, or that there is none.
std::shared_ptr<ble::Backend> make_bluez_backend(std::optional<std::string> bus_address = std::nullopt);

}  // namespace bluetooth_motion
