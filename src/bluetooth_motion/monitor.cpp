/*
 * Runs a background loop that, after each interval, reads the battery of every registered sensor
 * and writes its selection byte again. A pass works on a snapshot of the registry, so Bluetooth
 * calls are awaited without holding its lock. Battery readings are merged back into the live
 * records, and changes are emitted as status events. The loop ends when its stop flag is set or
 * nothing is selected.
 */
#include "bluetooth_motion/monitor.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include "bluetooth_motion/battery_reads.hpp"

namespace bluetooth_motion {
namespace {

struct Snapshot {
  std::vector<std::string> selected_ids;
  std::vector<ConnectedMotionSensor> sensors;
};

asio::awaitable<void> poll_sensor(const shell::AppHandle& app, BluetoothMotionState& state,
                                  const std::vector<std::string>& selected_ids,
                                  const ConnectedMotionSensor& sensor, const StopFlag& stop) {
  const bool selected = contains_id(selected_ids, sensor.id);
  auto reads = co_await read_battery(*sensor.peripheral, sensor.status_characteristic,
                                     sensor.battery_level_characteristic);
  if (auto reading = preferred_reading(reads)) {
    auto due = state.with_registry([&](BluetoothMotionRegistry& r) -> std::optional<BluetoothMotionStatus> {
      auto it = r.devices.find(sensor.id);
      // The record is looked up again because it may have gone during the read. The merge comes
      // before the selected test, so an unselected sensor's battery is still stored but emits
      // nothing.
      if (it == r.devices.end() || !merge_battery_reading(it->second.battery, *reading) || !selected) {
        return std::nullopt;
      }
      return status_of(it->second);
    });
    if (due) emit_bluetooth_motion_status(app, std::move(*due));
  }
  // The byte goes out inside the selection gate and only while this monitor
  // is the current one: a pass that was under way when a selection or a
  // release ran would otherwise overwrite the byte that run wrote, and a
  // selected sensor told "not selected" sends no taps.
  auto pass = co_await state.selection_gate().enter();
  // Read after entering the gate, because the flag can be set while this coroutine is reading the
  // battery or waiting its turn.
  if (stop->load()) co_return;
  const auto byte = selected ? SelectionByte::Selected : SelectionByte::NotSelected;
  ble::Bytes value{static_cast<std::uint8_t>(byte)};
  auto written = co_await sensor.peripheral->write(sensor.selection_characteristic, std::move(value),
                                                   ble::WriteKind::WithResponse);
  // A lost link is reported for selected sensors only. The status is built from the snapshot copy,
  // and the registry record is left as it is.
  if (!written && selected) {
    BluetoothMotionStatus s = status_of(sensor);
    s.connected = false;
    s.message = "设备通信中断：" + written.error();
    emit_bluetooth_motion_status(app, std::move(s));
  }
}

asio::awaitable<void> run_status_monitor(shell::AppHandle app, StateHandle state, StopFlag stop) {
  while (!stop->load()) {
    co_await sleep_for(state->clock(), MONITOR_INTERVAL);
    auto snapshot = state->with_registry([](BluetoothMotionRegistry& r) {
      Snapshot s{r.selected_ids, {}};
      for (const auto& [id, record] : r.devices) s.sensors.push_back(clone_connected_sensor(record));
      return s;
    });
    // With nothing selected the monitor ends by itself, even if its stop flag was not set.
    if (snapshot.selected_ids.empty()) co_return;
    for (const auto& sensor : snapshot.sensors) {
      co_await poll_sensor(app, *state, snapshot.selected_ids, sensor, stop);
    }
  }
}

}  // namespace

void spawn_status_monitor(asio::any_io_executor executor, shell::AppHandle app, StateHandle state,
                          StopFlag stop) {
  asio::co_spawn(executor, run_status_monitor(std::move(app), std::move(state), std::move(stop)),
                 asio::detached);
}

}  // namespace bluetooth_motion
