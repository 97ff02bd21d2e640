/*
 * Reads the battery sources a sensor offers one after the other, status frame first, and picks the
 * one to report. A missing characteristic is skipped, and a failed read leaves its field empty
 * without stopping the second read, so the result may hold both, one or neither.
 */
#include "bluetooth_motion/battery_reads.hpp"

namespace bluetooth_motion {

asio::awaitable<BatteryReads> read_battery(
    ble::Peripheral& peripheral, const std::optional<ble::Characteristic>& status_characteristic,
    const std::optional<ble::Characteristic>& battery_level_characteristic) {
  BatteryReads reads;
  if (status_characteristic) {
    auto value = co_await peripheral.read(*status_characteristic);
    if (value) reads.status = decode_status_frame(*value);
  }
  if (battery_level_characteristic) {
    auto value = co_await peripheral.read(*battery_level_characteristic);
    if (value) reads.level = decode_battery_level(*value);
  }
  co_return reads;
}

std::optional<SensorBatteryReading> preferred_reading(const BatteryReads& reads) {
  if (reads.status) return reads.status;
  if (reads.level) return percent_only(*reads.level);
  return std::nullopt;
}

}  // namespace bluetooth_motion
