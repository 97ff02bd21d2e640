/*
 * Turns a list of requested sensor ids into the current selection. A run scans, connects the
 * scanned sensors that have no registry record yet, chosen or not, tells the registered sensors
 * whether they are chosen, and then commits the new ids, flags and monitor to the registry.
 * Bluetooth waits fall between short registry calls and work on cloned records. The order matters:
 * the requested ids must all turn up in the scan before a connection is tried, and the registry's
 * selection changes after the sensors have accepted theirs.
 */
#include "bluetooth_motion/select.hpp"

#include <asio/this_coro.hpp>

#include "bluetooth_motion/battery_reads.hpp"
#include "bluetooth_motion/monitor.hpp"
#include "bluetooth_motion/notifications.hpp"
#include "bluetooth_motion/timeout.hpp"

namespace bluetooth_motion {
namespace {

std::uint8_t byte_of(SelectionByte b) { return static_cast<std::uint8_t>(b); }

// The result is dropped on purpose, so a failed or slow disconnect cannot replace the error the
// caller is about to report.
asio::awaitable<void> disconnect_quietly(Clock& clock, std::shared_ptr<ble::Peripheral> peripheral) {
  co_await with_timeout<void>(clock, DISCONNECT_TIMEOUT, peripheral->disconnect());
}

// A connect that exceeds its limit comes back as an ordinary error with the time-out text, so the
// retry code treats slow and refused attempts alike. The connect itself is not cancelled by the
// time-out.
asio::awaitable<shell::Result<void>> connect_once(Clock& clock, std::shared_ptr<ble::Peripheral> peripheral) {
  co_return co_await with_timeout<void>(clock, CONNECT_TIMEOUT, peripheral->connect());
}

asio::awaitable<shell::Result<void>> discover_once(Clock& clock,
                                                   std::shared_ptr<ble::Peripheral> peripheral) {
  co_return co_await with_timeout<void>(clock, DISCOVERY_TIMEOUT, peripheral->discover_services());
}

// Steps 1 to 3: a connected, discovered peripheral, or the message to fail with.
asio::awaitable<shell::Result<void>> connect_and_discover(Clock& clock, std::shared_ptr<ble::Peripheral> p,
                                                          const std::string& name) {
  auto connected = co_await p->is_connected();
  if (!connected) co_return shell::fail("无法读取 " + name + " 的连接状态：" + connected.error());
  // A peripheral that is already connected goes straight to discovery; connecting comes up again
  // for it only if that discovery fails.
  if (!*connected) {
    auto first = co_await connect_once(clock, p);
    if (!first) {
      // After a time-out the first connect may still be running, so the link is dropped and given
      // a pause before the second try. With both attempts timing out this branch takes about 8 + 2
      // + 0.3 + 8 + 2 = 20.3 s.
      co_await disconnect_quietly(clock, p);
      co_await sleep_for(clock, RETRY_CONNECT_PAUSE);
      auto second = co_await connect_once(clock, p);
      if (!second) {
        co_await disconnect_quietly(clock, p);
        co_return shell::fail("无法连接 " + name + "：" + second.error() + "；首次尝试：" + first.error());
      }
    }
  }
  auto discovered = co_await discover_once(clock, p);
  if (discovered) co_return shell::Result<void>{};
  // A failed discovery is retried over a fresh connection, not on the same link. This reconnect
  // gets one attempt, and both the first and the later error go into the message.
  co_await disconnect_quietly(clock, p);
  co_await sleep_for(clock, RECONNECT_PAUSE);
  auto reconnected = co_await connect_once(clock, p);
  if (!reconnected) {
    co_await disconnect_quietly(clock, p);
    co_return shell::fail("无法重新连接 " + name + "：" + reconnected.error() + "；首次读取动作服务：" +
                          discovered.error());
  }
  auto again = co_await discover_once(clock, p);
  if (!again) {
    co_await disconnect_quietly(clock, p);
    co_return shell::fail("无法读取 " + name + " 的动作服务：" + again.error() + "；首次尝试：" +
                          discovered.error());
  }
  co_return shell::Result<void>{};
}

// A status reading fills all four fields by itself, and nothing is mixed in from the other
// sources. Without one, voltage, charging and external power come from the scan entry, while the
// percentage prefers the level reading and then an entry value from 1 to 100. An entry percentage
// of 0 with no level reading therefore leaves the percentage at its default.
BatteryFields first_battery(const BatteryReads& reads, const BluetoothMotionDevice& entry) {
  BatteryFields b;
  if (reads.status) {
    b.millivolts = reads.status->millivolts;
    b.percent = reads.status->percent;
    b.charging = reads.status->charging;
    b.external_power = reads.status->external_power;
    return b;
  }
  b.millivolts = entry.battery_millivolts;
  b.charging = entry.battery_charging;
  b.external_power = entry.external_power;
  if (reads.level) {
    b.percent = reads.level;
  } else if (entry.battery_percent && *entry.battery_percent >= 1 && *entry.battery_percent <= 100) {
    b.percent = entry.battery_percent;
  }
  return b;
}

// Step 8: selection bytes and motion subscriptions, one sensor at a time.
asio::awaitable<shell::Result<void>> apply_selection(const std::vector<ConnectedMotionSensor>& snapshot,
                                                     const std::vector<std::string>& kept) {
  for (const auto& sensor : snapshot) {
    const bool chosen = contains_id(kept, sensor.id);
    auto& p = *sensor.peripheral;
    ble::Bytes value{byte_of(chosen ? SelectionByte::Selected : SelectionByte::NotSelected)};
    auto written =
        co_await p.write(sensor.selection_characteristic, std::move(value), ble::WriteKind::WithResponse);
    if (!written) co_return shell::fail("无法设置 " + sensor.name + "：" + written.error());
    // `sensor.selected` is still the previous selection here, so motion subscriptions change only
    // for sensors that switch sides; one that stays chosen keeps the subscription it has.
    if (!chosen && sensor.selected) {
      co_await p.unsubscribe(sensor.motion_characteristic);
    } else if (chosen && !sensor.selected) {
      auto subscribed = co_await p.subscribe(sensor.motion_characteristic);
      if (!subscribed) co_return shell::fail("无法接收 " + sensor.name + " 的动作：" + subscribed.error());
    }
    // Battery and status notifications are requested for unchosen sensors too, and their results
    // are ignored, so a failure here does not block the selection.
    if (sensor.battery_level_characteristic) co_await p.subscribe(*sensor.battery_level_characteristic);
    if (sensor.status_characteristic) co_await p.subscribe(*sensor.status_characteristic);
  }
  co_return shell::Result<void>{};
}

}  // namespace

shell::Result<SensorCharacteristics> pick_characteristics(const std::vector<ble::Characteristic>& found,
                                                          const std::string& name) {
  auto motion_uuid = ble::Uuid::parse(MOTION_CHARACTERISTIC_UUID);
  auto selection_uuid = ble::Uuid::parse(SELECTION_CHARACTERISTIC_UUID);
  auto battery_uuid = ble::Uuid::parse(BATTERY_LEVEL_UUID);
  auto status_uuid = ble::Uuid::parse(STATUS_CHARACTERISTIC_UUID);
  // All four results are checked before the first one is dereferenced below.
  for (const auto* parsed : {&motion_uuid, &selection_uuid, &battery_uuid, &status_uuid}) {
    if (!*parsed) return shell::fail("蓝牙协议标识无效：" + parsed->error());
  }
  auto first = [&](const ble::Uuid& uuid, std::uint8_t needed) -> const ble::Characteristic* {
    for (const auto& c : found) {
      // All bits of `needed` must be present. With `needed` 0 the test is true for any properties,
      // which is how the two optional characteristics are matched by identifier alone.
      if (c.uuid == uuid && (c.properties & needed) == needed) return &c;
    }
    return nullptr;
  };
  const auto* motion = first(*motion_uuid, ble::kPropNotify);
  if (!motion) return shell::fail(name + " 仍是旧固件，请重新烧录后再连接");
  const auto* selection = first(*selection_uuid, ble::kPropWrite);
  if (!selection) return shell::fail(name + " 缺少设备选择功能，请重新烧录后再连接");
  // The pointers refer into `found`, so the characteristics are copied into the result, which can
  // then outlive the list.
  SensorCharacteristics picked{*motion, *selection, std::nullopt, std::nullopt};
  if (const auto* c = first(*battery_uuid, 0)) picked.battery_level = *c;
  if (const auto* c = first(*status_uuid, 0)) picked.status = *c;
  return picked;
}

// {"B", "", "A", "B"} gives {"B", "A"}. The order carries through to the stored selection, so
// sorting here would change it.
std::vector<std::string> dedupe_ids(const std::vector<std::string>& requested) {
  std::vector<std::string> kept;
  for (const auto& id : requested) {
    if (!id.empty() && !contains_id(kept, id)) kept.push_back(id);
  }
  return kept;
}

// Returns a record that is not yet in the registry; registering it is left to the caller, although
// its notification task is already running by then. `entry` is taken by value, so the reference to
// its name stays valid across the waits.
asio::awaitable<shell::Result<ConnectedMotionSensor>> connect_motion_sensor(shell::AppHandle app,
                                                                            StateHandle state,
                                                                            ScannedMotionSensor entry) {
  const auto& name = entry.device.name;
  auto& clock = state->clock();
  auto ready = co_await connect_and_discover(clock, entry.peripheral, name);
  // No disconnect is needed here for a connect or discovery error: connect_and_discover has
  // already dropped the link in those cases.
  if (!ready) co_return shell::fail(ready.error());

  auto found = co_await entry.peripheral->characteristics();
  auto picked = pick_characteristics(found, name);
  // A sensor lacking a required characteristic is disconnected, as it will get no record through
  // which it could be released later.
  if (!picked) {
    co_await disconnect_quietly(clock, entry.peripheral);
    co_return shell::fail(picked.error());
  }
  auto reads = co_await read_battery(*entry.peripheral, picked->status, picked->battery_level);

  ConnectedMotionSensor record;
  record.id = entry.device.id;
  record.name = entry.device.name;
  record.short_id = entry.device.short_id;
  record.rssi = entry.device.rssi;
  record.peripheral = entry.peripheral;
  record.motion_characteristic = picked->motion;
  record.selection_characteristic = picked->selection;
  record.battery_level_characteristic = picked->battery_level;
  record.status_characteristic = picked->status;
  record.battery = first_battery(reads, entry.device);

  auto executor = co_await asio::this_coro::executor;
  spawn_sensor_notifications(executor, app, state, record);
  co_return record;
}

asio::awaitable<shell::Result<std::vector<BluetoothMotionStatus>>> connect_selected_sensors(
    std::vector<std::string> requested, shell::AppHandle app, StateHandle state) {
  const auto kept = dedupe_ids(requested);
  if (kept.empty()) co_return shell::fail("请先选择腕部传感器");

  // One selection or release at a time: two overlapping runs would both
  // connect a sensor that neither found registered.
  auto pass = co_await state->selection_gate().enter();

  auto scanned = co_await scan_motion_sensors(state);
  if (!scanned) co_return shell::fail(scanned.error());
  // Checking all ids before the connect loop means that one missing sensor fails the run before
  // any connection is made or the registry is changed.
  for (const auto& id : kept) {
    if (std::ranges::find(*scanned, id, [](const auto& s) { return s.device.id; }) == scanned->end()) {
      co_return shell::fail("没有找到这台腕部传感器，请确认开关已打开");
    }
  }

  for (auto& entry : *scanned) {
    const auto& id = entry.device.id;
    // The registry is held for the lookup alone, because connecting can take many seconds. A
    // sensor that is already registered is skipped, as connecting it again would start a second
    // notification task.
    bool held = state->with_registry([&](BluetoothMotionRegistry& r) { return r.devices.contains(id); });
    if (held) continue;
    auto record = co_await connect_motion_sensor(app, state, entry);
    if (!record) {
      // Sensors nobody asked for are connected on a best-effort basis: their failure is skipped,
      // while that of a requested sensor ends the run.
      if (contains_id(kept, id)) co_return shell::fail(record.error());
      continue;
    }
    state->with_registry([&](BluetoothMotionRegistry& r) {
      // Its task may already have found the sensor gone; a dead record
      // would never leave the registry again.
      if (!record->stop->load()) register_sensor(r, std::move(*record));
    });
  }

  // Copies let apply_selection wait on Bluetooth without holding the registry. They cover all
  // registered sensors, including those from earlier runs, so that a sensor dropped from the
  // selection is told so.
  auto snapshot = state->with_registry([](BluetoothMotionRegistry& r) {
    std::vector<ConnectedMotionSensor> copies;
    for (const auto& [id, record] : r.devices) copies.push_back(clone_connected_sensor(record));
    return copies;
  });
  auto chosen = collect_selected_sensors(kept, snapshot);
  if (!chosen) co_return shell::fail(chosen.error());

  auto applied = co_await apply_selection(snapshot, kept);
  if (!applied) co_return shell::fail(applied.error());

  auto monitor_stop = make_stop_flag();
  // Flags are recomputed on the live records, not the snapshot, since the registry may have
  // changed during the waits. The old monitor is told to stop in the same registry call that
  // stores the new flag, so the stored flag belongs to the newest monitor.
  state->with_registry([&](BluetoothMotionRegistry& r) {
    r.selected_ids = kept;
    for (auto& [id, record] : r.devices) record.selected = contains_id(kept, id);
    if (r.monitor_stop) r.monitor_stop->store(true);
    r.monitor_stop = monitor_stop;
  });
  auto executor = co_await asio::this_coro::executor;
  spawn_status_monitor(executor, app, state, monitor_stop);

  std::vector<BluetoothMotionStatus> statuses;
  for (const auto& record : *chosen) statuses.push_back(status_of(record));
  // front() needs at least one chosen sensor, which is why an empty request is refused at the
  // start.
  emit_bluetooth_motion_status(app, statuses.front());
  co_return statuses;
}

}  // namespace bluetooth_motion
