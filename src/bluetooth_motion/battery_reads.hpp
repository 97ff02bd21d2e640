#pragma once
#include <asio/awaitable.hpp>
#include <optional>

#include "bluetooth_motion/ble_backend.hpp"
#include "bluetooth_motion/protocol.hpp"

namespace bluetooth_motion {

// The two battery sources of one pass, each read once; a failed read or a
// value that does not decode is simply absent.
struct BatteryReads {
  std::optional<SensorBatteryReading> status;
  std::optional<std::uint8_t> level;
};

asio::awaitable<BatteryReads> read_battery(
    ble::Peripheral& peripheral, const std::optional<ble::Characteristic>& status_characteristic,
    const std::optional<ble::Characteristic>& battery_level_characteristic);

// A decoded status frame is used whole; the Battery Level percent only without one.
std::optional<SensorBatteryReading> preferred_reading(const BatteryReads& reads);

}  // namespace bluetooth_motion
