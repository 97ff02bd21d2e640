/*
 * Implements the rules for changing and copying sensor records, plus the per-thread marker behind
 * registry_lock_held. The functions that take a registry or a record by reference do no locking
 * themselves, so callers working on the shared registry must be inside with_registry.
 */
#include "bluetooth_motion/registry.hpp"

#include <algorithm>

namespace bluetooth_motion {
namespace {

thread_local int registry_lock_depth = 0;

template <class T>
bool replace_if_present(std::optional<T>& field, const std::optional<T>& value) {
  // An absent value means unknown and never clears what is already stored.
  if (!value || field == value) return false;
  field = value;
  return true;
}

}  // namespace

// with_registry builds the mark after taking the mutex, so it is gone again before the unlock.
BluetoothMotionState::LockMark::LockMark() { ++registry_lock_depth; }
BluetoothMotionState::LockMark::~LockMark() { --registry_lock_depth; }

bool registry_lock_held() { return registry_lock_depth > 0; }

BluetoothMotionState::BluetoothMotionState(std::shared_ptr<ble::Backend> backend,
                                           std::shared_ptr<Clock> clock)
    : backend_(std::move(backend)), clock_(std::move(clock)) {}

bool merge_battery_reading(BatteryFields& fields, const SensorBatteryReading& reading) {
  bool changed = false;
  // The |= form evaluates every call, so an early change does not skip the later fields.
  changed |= replace_if_present(fields.millivolts, reading.millivolts);
  changed |= replace_if_present(fields.percent, reading.percent);
  changed |= replace_if_present(fields.charging, reading.charging);
  changed |= replace_if_present(fields.external_power, reading.external_power);
  return changed;
}

BluetoothMotionStatus status_of(const ConnectedMotionSensor& record) {
  BluetoothMotionStatus s;
  s.connected = true;
  s.device_id = record.id;
  s.device_name = record.name;
  s.battery_percent = record.battery.percent;
  s.battery_millivolts = record.battery.millivolts;
  s.battery_charging = record.battery.charging;
  s.external_power = record.battery.external_power;
  return s;
}

shell::Result<std::vector<ConnectedMotionSensor>> collect_selected_sensors(
    const std::vector<std::string>& ids, const std::vector<ConnectedMotionSensor>& records) {
  std::vector<ConnectedMotionSensor> chosen;
  chosen.reserve(ids.size());
  for (const auto& id : ids) {
    auto it = std::ranges::find(records, id, &ConnectedMotionSensor::id);
    // One id without a record fails the whole request; otherwise the copies follow the order of
    // ids, repeats included.
    if (it == records.end()) return shell::fail("这台设备无法建立动作数据连接");
    chosen.push_back(clone_connected_sensor(*it));
  }
  return chosen;
}

void register_sensor(BluetoothMotionRegistry& registry, ConnectedMotionSensor record) {
  auto [it, inserted] = registry.devices.try_emplace(record.id);
  // The old flag must be set before the assignment below replaces it in the record; tasks sharing
  // that flag then see the stop.
  if (!inserted && it->second.stop) it->second.stop->store(true);
  it->second = std::move(record);
}

bool contains_id(const std::vector<std::string>& ids, const std::string& id) {
  return std::ranges::find(ids, id) != ids.end();
}

}  // namespace bluetooth_motion
