/*
 * Runs one Bluetooth scan against a deadline and turns what the adapter saw into a sorted device
 * list. scan_motion_sensors races a pass against the timer; the pass gets an adapter, listens for
 * a fixed window, stops, copies the registry's state and builds an entry for each recognised
 * peripheral. Both share the abandoned flag: once the timer has won, a pass that is still running
 * returns at its next check. The registry is touched in short sections between awaits, never
 * across one.
 */
#include "bluetooth_motion/scan.hpp"

#include <algorithm>
#include <cstring>

#include "bluetooth_motion/timeout.hpp"

namespace bluetooth_motion {
namespace {

using ScanResult = shell::Result<std::vector<ScannedMotionSensor>>;

// Ignores the outcome, as every stop request of the scan does.
asio::awaitable<void> stop_scanning(Clock& clock, std::shared_ptr<ble::Adapter> adapter) {
  // The time limit keeps a stop request that does not answer from holding up the scan.
  co_await with_timeout<void>(clock, STOP_SCAN_TIMEOUT, adapter->stop_scan());
}

asio::awaitable<shell::Result<std::shared_ptr<ble::Adapter>>> obtain_scan_adapter(StateHandle state,
                                                                                  StopFlag abandoned) {
  auto cached = state->with_registry([](BluetoothMotionRegistry& r) { return r.adapter; });
  if (cached) co_return cached;
  auto adapters = co_await state->backend().adapters();
  // Checked before the adapter is cached, or a late pass could put one back after the deadline
  // path has cleared it.
  if (abandoned->load()) co_return shell::fail("");
  if (!adapters) co_return shell::fail("无法读取蓝牙适配器：" + adapters.error());
  if (adapters->empty()) co_return shell::fail("电脑没有可用的蓝牙适配器");
  auto chosen = adapters->front();
  state->with_registry([&](BluetoothMotionRegistry& r) { r.adapter = chosen; });
  co_return chosen;
}

asio::awaitable<ScanResult> run_scan_pass(StateHandle state, StopFlag abandoned) {
  auto adapter = co_await obtain_scan_adapter(state, abandoned);
  if (!adapter) co_return shell::fail(adapter.error());
  auto service = ble::Uuid::parse(MOTION_SERVICE_UUID);
  if (!service) co_return shell::fail("蓝牙协议标识无效：" + service.error());

  std::vector<ble::Uuid> no_filter;  // every advertiser; recognition is ours
  auto started = co_await (*adapter)->start_scan(std::move(no_filter));
  if (abandoned->load()) co_return shell::fail("");
  if (!started) co_return shell::fail("无法扫描蓝牙设备：" + started.error());
  co_await sleep_for(state->clock(), SCAN_LISTEN_WINDOW);
  if (abandoned->load()) co_return shell::fail("");
  co_await stop_scanning(state->clock(), *adapter);
  if (abandoned->load()) co_return shell::fail("");

  // Copies are taken because the radio calls below cannot run under the registry lock; later
  // registry changes do not show in this list.
  auto selected = state->with_registry([](BluetoothMotionRegistry& r) { return r.selected_ids; });
  auto records = state->with_registry([](BluetoothMotionRegistry& r) {
    std::unordered_map<std::string, ConnectedMotionSensor> copies;
    for (const auto& [id, record] : r.devices) copies.emplace(id, clone_connected_sensor(record));
    return copies;
  });

  auto peripherals = co_await (*adapter)->peripherals();
  if (abandoned->load()) co_return shell::fail("");
  if (!peripherals) co_return shell::fail("无法读取蓝牙设备：" + peripherals.error());

  std::vector<ScannedMotionSensor> found;
  for (const auto& peripheral : *peripherals) {
    auto properties = co_await peripheral->properties();
    if (abandoned->load()) co_return shell::fail("");
    // One failed property read fails the whole pass, while a peripheral without properties or
    // sensor marks is just skipped.
    if (!properties) co_return shell::fail("无法读取蓝牙设备信息：" + properties.error());
    if (!*properties || !is_wrist_sensor(**properties)) continue;
    const auto id = address_text((*properties)->address);
    auto record = records.find(id);
    auto entry =
        build_device_entry(**properties, record == records.end() ? nullptr : &record->second, selected);
    // A registered sensor already counts as connected; only the others are asked, and an error
    // counts as not connected.
    if (record == records.end()) {
      auto connected = co_await peripheral->is_connected();
      if (abandoned->load()) co_return shell::fail("");
      entry.connected = connected.value_or(false);
    }
    found.push_back(ScannedMotionSensor{peripheral, std::move(entry)});
  }
  sort_scanned_sensors(found);
  co_return found;
}

// The optional lets the caller tell a pass that ended, even with an error, from the timer, whose
// value is nullopt.
asio::awaitable<std::optional<ScanResult>> run_scan_pass_to_end(StateHandle state, StopFlag abandoned) {
  co_return co_await run_scan_pass(std::move(state), std::move(abandoned));
}

}  // namespace

std::string address_text(const std::array<std::uint8_t, 6>& address) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (i > 0) out.push_back(':');
    // High half first, so 0x0A gives '0' and then 'A'.
    out.push_back(digits[address[i] >> 4]);
    out.push_back(digits[address[i] & 0xF]);
  }
  return out;
}

BluetoothMotionDevice build_device_entry(const ble::PeripheralProperties& p,
                                         const ConnectedMotionSensor* record,
                                         const std::vector<std::string>& selected_ids) {
  const std::string name = p.local_name.value_or("");
  std::optional<SensorAdvertisement> ad;
  if (auto it = p.manufacturer_data.find(SENSOR_COMPANY_ID); it != p.manufacturer_data.end()) {
    ad = parse_sensor_advertisement(it->second);
  }

  BluetoothMotionDevice d;
  d.id = address_text(p.address);
  // The short id comes from the record, else from the name after its prefix, else from the
  // advertisement. "CV Sensor 0A3F" gives "0A3F"; the size test keeps a bare prefix from yielding
  // an empty id.
  if (record && !record->short_id.empty()) {
    d.short_id = record->short_id;
  } else if (name.size() > SENSOR_NAME_PREFIX.size() && name.starts_with(SENSOR_NAME_PREFIX)) {
    d.short_id = name.substr(SENSOR_NAME_PREFIX.size());
  } else if (ad) {
    d.short_id = short_id_text(ad->short_id_word);
  }
  if (!name.empty()) {
    d.name = name;
  } else if (!d.short_id.empty()) {
    d.name = "CV Sensor " + d.short_id;
  } else {
    d.name = DEFAULT_SENSOR_NAME;
  }

  const SensorBatteryReading none;
  const SensorBatteryReading& adv = ad ? ad->battery : none;
  const BatteryFields rec = record ? record->battery : BatteryFields{};
  // Each field falls back on its own, so one entry can mix a recorded percent with an advertised
  // voltage. A recorded percent above 100 is passed over.
  d.battery_percent = rec.percent && *rec.percent <= 100 ? rec.percent : adv.percent;
  d.battery_millivolts = rec.millivolts ? rec.millivolts : adv.millivolts;
  d.battery_charging = rec.charging ? rec.charging : adv.charging;
  d.external_power = rec.external_power ? rec.external_power : adv.external_power;
  d.rssi = record && record->rssi ? record->rssi : p.rssi;
  d.connected = record != nullptr;
  d.selected = contains_id(selected_ids, d.id);
  return d;
}

bool compare_scanned_sensors(const ScannedMotionSensor& a, const ScannedMotionSensor& b) {
  // Selected sensors come first. Two that match in selection and name compare false both ways, as
  // a strict ordering needs; "CV Sensor 1" precedes "CV Sensor 10" because the shorter name wins
  // when it is a prefix.
  if (a.device.selected != b.device.selected) return a.device.selected;
  const auto& x = a.device.name;
  const auto& y = b.device.name;
  const std::size_t n = std::min(x.size(), y.size());
  const int c = std::memcmp(x.data(), y.data(), n);  // memcmp compares as unsigned bytes
  if (c != 0) return c < 0;
  return x.size() < y.size();
}

void insertion_sort_scanned_sensors(std::vector<ScannedMotionSensor>& list) {
  for (std::size_t i = 1; i < list.size(); ++i) {
    // An item moves left only past neighbours it strictly precedes, so equal items keep their
    // order. Names C, A, B become A, C, B and then A, B, C.
    for (std::size_t j = i; j > 0 && compare_scanned_sensors(list[j], list[j - 1]); --j) {
      std::swap(list[j], list[j - 1]);
    }
  }
}

void sort_scanned_sensors(std::vector<ScannedMotionSensor>& list) {
  // Both branches are stable, so the choice affects cost and not the resulting order.
  if (list.size() <= 20) {
    insertion_sort_scanned_sensors(list);
  } else {
    std::ranges::stable_sort(list, compare_scanned_sensors);
  }
}

asio::awaitable<shell::Result<std::vector<ScannedMotionSensor>>> scan_motion_sensors(StateHandle state) {
  auto abandoned = make_stop_flag();
  auto outcome = co_await race_timer<std::optional<ScanResult>>(
      state->clock(), SCAN_DEADLINE, run_scan_pass_to_end(state, abandoned), std::nullopt);
  if (outcome) co_return std::move(*outcome);

  abandoned->store(true);
  // Taken out under the lock but stopped outside it, since stopping awaits. With no adapter
  // cached, the next scan asks the backend again.
  auto adapter =
      state->with_registry([](BluetoothMotionRegistry& r) { return std::exchange(r.adapter, nullptr); });
  if (adapter) co_await stop_scanning(state->clock(), adapter);
  co_return shell::fail(std::string(kScanTimeoutText));
}

}  // namespace bluetooth_motion
