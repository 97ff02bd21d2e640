#include "bluetooth_motion/notifications.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

namespace bluetooth_motion {
namespace {

// What the task keeps of the record copy it was handed.
struct SensorTaskInfo {
  std::string id;
  std::string name;
  std::shared_ptr<ble::Peripheral> peripheral;
  StopFlag stop;
  BatteryFields battery_at_start;
};

struct Ids {
  ble::Uuid motion;
  ble::Uuid battery_level;
  ble::Uuid status;
};

std::optional<Ids> parse_ids() {
  auto motion = ble::Uuid::parse(MOTION_CHARACTERISTIC_UUID);
  auto battery = ble::Uuid::parse(BATTERY_LEVEL_UUID);
  auto status = ble::Uuid::parse(STATUS_CHARACTERISTIC_UUID);
  if (!motion || !battery || !status) return std::nullopt;
  return Ids{*motion, *battery, *status};
}

// Merges a reading into the sensor's record and tells whether the sensor is
// selected and which status, if any, is due. One short registry section.
struct MergeOutcome {
  bool selected = false;
  std::optional<BluetoothMotionStatus> due;
};

MergeOutcome merge_under_lock(BluetoothMotionState& state, const std::string& id,
                              const std::optional<SensorBatteryReading>& reading) {
  return state.with_registry([&](BluetoothMotionRegistry& r) {
    MergeOutcome out;
    out.selected = contains_id(r.selected_ids, id);
    auto it = r.devices.find(id);
    if (reading && it != r.devices.end() && merge_battery_reading(it->second.battery, *reading) &&
        out.selected) {
      out.due = status_of(it->second);
    }
    return out;
  });
}

void handle_tap(const shell::AppHandle& app, BluetoothMotionState& state, const SensorTaskInfo& info,
                const ble::Notification& notification) {
  auto frame = decode_tap_frame(notification.value);
  if (!frame) return;
  std::optional<SensorBatteryReading> reading;
  if (frame->battery_percent) reading = percent_only(*frame->battery_percent);
  auto outcome = merge_under_lock(state, info.id, reading);
  if (outcome.due) emit_bluetooth_motion_status(app, std::move(*outcome.due));
  if (outcome.selected) {
    try {
      app.emit(kTapEvent, motion_tap_json(*frame, info.id, info.name, notification.host_time_ms));
    } catch (...) {
      // A lost tap event is the page's loss alone; the task goes on.
    }
  }
}

void handle_battery(const shell::AppHandle& app, BluetoothMotionState& state, const SensorTaskInfo& info,
                    const std::optional<SensorBatteryReading>& reading) {
  if (!reading) return;
  auto outcome = merge_under_lock(state, info.id, reading);
  if (outcome.due) emit_bluetooth_motion_status(app, std::move(*outcome.due));
}

// The sensor is gone. Takes its record (only if it is still this task's own
// record) and its selection entries out, and reports it when it was selected.
void handle_loss(const shell::AppHandle& app, BluetoothMotionState& state, const SensorTaskInfo& info) {
  bool was_selected = state.with_registry([&](BluetoothMotionRegistry& r) {
    if (info.stop->load()) return false;  // retired meanwhile: the new holder owns the sensor
    info.stop->store(true);               // a record not yet registered must stay out
    auto it = r.devices.find(info.id);
    if (it != r.devices.end()) {
      if (it->second.stop != info.stop) return false;
      r.devices.erase(it);
    }
    return std::erase(r.selected_ids, info.id) > 0;
  });
  if (!was_selected) return;
  BluetoothMotionStatus s;
  s.connected = false;
  s.device_id = info.id;
  s.device_name = info.name;
  s.battery_percent = info.battery_at_start.percent;
  s.battery_millivolts = info.battery_at_start.millivolts;
  s.battery_charging = info.battery_at_start.charging;
  s.external_power = info.battery_at_start.external_power;
  s.message = kSensorLostText;
  emit_bluetooth_motion_status(app, std::move(s));
}

asio::awaitable<void> run_sensor_notifications(shell::AppHandle app, StateHandle state, SensorTaskInfo info) {
  const auto ids = parse_ids();
  if (!ids) co_return;
  auto stream = co_await info.peripheral->notifications();
  if (!stream) {
    // Without a stream the sensor can never tap again; keeping it registered
    // would make it look usable until the program restarts.
    handle_loss(app, *state, info);
    co_return;
  }
  while (!info.stop->load()) {
    auto item = co_await (*stream)->next(state->clock(), NOTIFICATION_SILENCE);
    if (info.stop->load()) co_return;
    if (std::holds_alternative<ble::NotificationStream::Ended>(item)) {
      handle_loss(app, *state, info);
      co_return;
    }
    if (std::holds_alternative<ble::NotificationStream::Silent>(item)) {
      auto connected = co_await info.peripheral->is_connected();
      if (connected && *connected) continue;
      handle_loss(app, *state, info);
      co_return;
    }
    const auto& n = std::get<ble::Notification>(item);
    if (n.uuid == ids->motion) {
      handle_tap(app, *state, info, n);
    } else if (n.uuid == ids->status) {
      handle_battery(app, *state, info, decode_status_frame(n.value));
    } else if (n.uuid == ids->battery_level) {
      auto percent = decode_battery_level(n.value);
      handle_battery(app, *state, info, percent ? std::optional(percent_only(*percent)) : std::nullopt);
    }
  }
}

}  // namespace

void spawn_sensor_notifications(asio::any_io_executor executor, shell::AppHandle app, StateHandle state,
                                const ConnectedMotionSensor& record) {
  SensorTaskInfo info{record.id, record.name, record.peripheral, record.stop, record.battery};
  asio::co_spawn(executor, run_sensor_notifications(std::move(app), std::move(state), std::move(info)),
                 asio::detached);
}

}  // namespace bluetooth_motion
