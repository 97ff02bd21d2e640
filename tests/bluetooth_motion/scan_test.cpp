/*
 * Tests a scan from advertisement to sorted list: building one entry, ordering the entries, and
 * the whole scan against a fake adapter. Scan tests script the harness first, then run
 * scan_motion_sensors to its end on virtual time, so elapsed time can be compared exactly.
 * Selected ids, connected records and the cached adapter live in the shared registry, and tests
 * set or read them there. The counters for starts, stops and adapter listings show which calls the
 * scan made, including those after a failure or a deadline.
 */
#include "bluetooth_motion/scan.hpp"

#include <gtest/gtest.h>

#include "bluetooth_motion/harness.hpp"

namespace bluetooth_motion {
namespace {

using namespace std::chrono_literals;
using testing::address_of;
using testing::Harness;
using testing::Step;

// Gives each advertisement the same address and an rssi of -70, so a different rssi in an expected
// entry can only have come from the connected record.
ble::PeripheralProperties props(std::optional<std::string> name,
                                std::map<std::uint16_t, ble::Bytes> data = {}) {
  ble::PeripheralProperties p;
  p.address = address_of(0x7F);
  p.local_name = std::move(name);
  p.manufacturer_data = std::move(data);
  p.rssi = -70;
  return p;
}

// The last two bytes carry the short id with the low byte first: AB 00 reads as "00AB", and 34 12
// in the next constant as "1234".
const ble::Bytes kWord00AB = {0x43, 0x56, 0x01, 0x50, 0xAB, 0x00};  // percent 80
const ble::Bytes kWord1234 = {0x43, 0x56, 0x01, 0x50, 0x34, 0x12};  // percent 80

// Each field has its own order of sources. The short id comes from the record, then from the name
// after the "CV Sensor " prefix, then from the manufacturer data. Battery values and rssi come
// from the record where it has them, otherwise from the advertisement. So record_mv_ad_percent
// mixes 3300 mV from the record with 80 percent from the advertisement, and keeps -70 because that
// record has no rssi.
TEST(BuildDeviceEntry, NameShortIdAndBattery) {
  ConnectedMotionSensor with_short;
  with_short.short_id = "0042";
  with_short.battery.percent = 100;
  with_short.rssi = -40;
  ConnectedMotionSensor without_percent;
  without_percent.battery.millivolts = 3300;
  struct Case {
    const char* label;
    ble::PeripheralProperties p;
    const ConnectedMotionSensor* record;
    std::string name;
    std::string short_id;
    std::optional<std::uint8_t> percent;
    std::optional<std::uint16_t> millivolts;
    std::optional<std::int16_t> rssi;
  };
  // A missing name is built from the short id, as in "CV Sensor 00AB", and falls back to a fixed
  // text when there is no id either. A name that is only the prefix is kept as it is, and just the
  // short id is filled in.
  const Case cases[] = {
      {"name_only", props("CV Sensor 1A2B"), nullptr, "CV Sensor 1A2B", "1A2B", std::nullopt, std::nullopt,
       -70},
      {"prefix_name_with_word", props("CV Sensor ", {{0xFFFF, kWord00AB}}), nullptr, "CV Sensor ", "00AB", 80,
       std::nullopt, -70},
      {"no_name_with_word", props(std::nullopt, {{0xFFFF, kWord00AB}}), nullptr, "CV Sensor 00AB", "00AB", 80,
       std::nullopt, -70},
      {"nothing", props(std::nullopt), nullptr, "CV 腕部传感器", "", std::nullopt, std::nullopt, -70},
      {"name_beats_word", props("CV Sensor 7", {{0xFFFF, kWord1234}}), nullptr, "CV Sensor 7", "7", 80,
       std::nullopt, -70},
      {"record_short_id", props("CV Sensor 7", {{0xFFFF, kWord1234}}), &with_short, "CV Sensor 7", "0042",
       100, std::nullopt, -40},
      {"record_mv_ad_percent", props(std::nullopt, {{0xFFFF, kWord1234}}), &without_percent, "CV Sensor 1234",
       "1234", 80, 3300, -70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto d = build_device_entry(c.p, c.record, {"C4:5E:12:00:00:7F"});
    EXPECT_EQ(d.id, "C4:5E:12:00:00:7F");
    EXPECT_EQ(d.name, c.name);
    EXPECT_EQ(d.short_id, c.short_id);
    EXPECT_EQ(d.battery_percent, c.percent);
    EXPECT_EQ(d.battery_millivolts, c.millivolts);
    EXPECT_EQ(d.rssi, c.rssi);
    // Having a record is what makes an entry connected here; the link is not asked.
    EXPECT_EQ(d.connected, c.record != nullptr);
    EXPECT_TRUE(d.selected);
  }
  // Selection compares ids exactly, so the lower-case form of the same address does not count as
  // selected.
  EXPECT_FALSE(build_device_entry(props("x"), nullptr, {"c4:5e:12:00:00:7f"}).selected);
}

std::vector<ScannedMotionSensor> named(std::vector<std::pair<std::string, bool>> entries) {
  std::vector<ScannedMotionSensor> list;
  int n = 0;
  for (auto& [name, selected] : entries) {
    ScannedMotionSensor s;
    s.device.name = name;
    s.device.selected = selected;
    // The id is the position in the input, so the ids after sorting spell out the permutation and
    // show whether equal names kept their order.
    s.device.id = std::to_string(n++);
    list.push_back(std::move(s));
  }
  return list;
}

TEST(SortScannedSensors, SelectedFirstThenNameBytesStable) {
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, bool>> input;
    std::vector<std::string> ids;
  };
  // Names are compared byte by byte, with no number or language rules: "CV Sensor 10" comes before
  // "CV Sensor 2" because '1' is less than '2', capitals precede small letters, and Chinese text
  // follows ASCII because its UTF-8 bytes are all above 0x7F. In stable_equal the two "Same"
  // entries, 0 and 2, stay in that order behind "Other".
  const Case cases[] = {
      {"empty", {}, {}},
      {"one", {{"a", false}}, {"0"}},
      {"selected_first", {{"Alpha", false}, {"Zed", true}}, {"1", "0"}},
      {"byte_order",
       {{"CV Sensor 2", false}, {"CV Sensor 10", false}, {"CV Sensor 1", false}},
       {"2", "1", "0"}},
      {"upper_before_lower", {{"CV Sensor a", false}, {"CV Sensor A", false}}, {"1", "0"}},
      {"ascii_before_chinese", {{"腕部", false}, {"Zed", false}}, {"1", "0"}},
      {"prefix_first", {{"CV Sensor 1 b", false}, {"CV Sensor 1", false}}, {"1", "0"}},
      {"stable_equal", {{"Same", false}, {"Other", false}, {"Same", false}}, {"1", "0", "2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto list = named(c.input);
    sort_scanned_sensors(list);
    std::vector<std::string> ids;
    for (const auto& s : list) ids.push_back(s.device.id);
    EXPECT_EQ(ids, c.ids);
  }
}

TEST(SortScannedSensors, LongListsMatchInsertionSort) {
  std::vector<std::pair<std::string, bool>> input;
  // There are only 11 names, each selected or not, so 60 entries share at most 22 sort keys. Ties
  // are therefore certain, and two sorts that order ties differently would give different ids
  // below.
  for (int i = 0; i < 60; ++i) input.emplace_back("CV Sensor " + std::to_string((i * 37) % 11), i % 7 == 0);
  auto a = named(input);
  auto b = named(input);
  sort_scanned_sensors(a);
  insertion_sort_scanned_sensors(b);
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].device.id, b[i].device.id);
}

TEST(Scan, EmptyAfterTheListenWindow) {
  Harness h;
  auto result = h.run(scan_motion_sensors(h.state));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->empty());
  // The clock starts at zero, so an undisturbed scan takes exactly the listening window, and
  // stopping and listing add nothing.
  EXPECT_EQ(h.now(), SCAN_LISTEN_WINDOW);
  EXPECT_EQ(h.adapter->starts, 1);
  EXPECT_EQ(h.adapter->stops, 1);
}

TEST(Scan, ListsOnlyWristSensorsSelectedFirst) {
  Harness h;
  h.add_sensor(0x01, "Zed");
  h.add_sensor(0x02, "CV Sensor 2");
  // This device has neither the service nor manufacturer data, which keeps it out of the result.
  auto keyboard = testing::make_wrist_sensor(h.world, {.address = address_of(3),
                                                       .name = "Keyboard",
                                                       .advertise_service = false,
                                                       .manufacturer_data = {},
                                                       .rssi = -50});
  h.adapter->list.push_back(keyboard);
  h.state->with_registry([](BluetoothMotionRegistry& r) { r.selected_ids = {"C4:5E:12:00:00:01"}; });
  auto result = h.run(scan_motion_sensors(h.state));
  ASSERT_TRUE(result);
  ASSERT_EQ(result->size(), 2u);
  // "Zed" sorts after "CV Sensor 2" by name and comes first only because it is selected. It also
  // shows that a sensor needs no "CV Sensor" name to be listed.
  EXPECT_EQ((*result)[0].device.name, "Zed");
  EXPECT_TRUE((*result)[0].device.selected);
  EXPECT_EQ((*result)[1].device.name, "CV Sensor 2");
}

TEST(Scan, AsksTheLinkOnlyWithoutARecord) {
  Harness h;
  auto held = h.add_sensor(0x01, "CV Sensor 01");
  auto free = h.add_sensor(0x02, "CV Sensor 02");
  // The fake link is up but the registry has no record of it, so the scan can learn of the
  // connection only by asking the peripheral.
  free->connected = true;
  h.state->with_registry([&](BluetoothMotionRegistry& r) {
    ConnectedMotionSensor rec;
    rec.id = "C4:5E:12:00:00:01";
    rec.peripheral = held;
    r.devices.emplace(rec.id, rec);
  });
  auto result = h.run(scan_motion_sensors(h.state));
  ASSERT_TRUE(result);
  EXPECT_TRUE((*result)[0].device.connected);
  EXPECT_TRUE((*result)[1].device.connected);
  // For the recorded sensor the registry answers, which saves a link query.
  EXPECT_TRUE(held->log_of("is_connected").empty());
  EXPECT_EQ(free->log_of("is_connected").size(), 1u);
}

TEST(Scan, FailureTexts) {
  struct Case {
    const char* label;
    std::function<void(Harness&)> script;
    std::string text;
  };
  // Each text is a fixed message, followed by the cause where the backend gave one. The properties
  // case fails on the second sensor and loses the first as well: a scan returns no partial list.
  const Case cases[] = {
      {"adapters", [](Harness& h) { h.backend->adapters_error = "dbus down"; },
       "无法读取蓝牙适配器：dbus down"},
      {"no_adapter", [](Harness& h) { h.backend->list.clear(); }, "电脑没有可用的蓝牙适配器"},
      {"start", [](Harness& h) { h.adapter->start_step = Step::fail("busy"); }, "无法扫描蓝牙设备：busy"},
      {"list", [](Harness& h) { h.adapter->peripherals_error = "gone"; }, "无法读取蓝牙设备：gone"},
      {"properties",
       [](Harness& h) {
         h.add_sensor(1, "CV Sensor 01");
         h.add_sensor(2, "CV Sensor 02")->properties_error = "bad";
       },
       "无法读取蓝牙设备信息：bad"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Harness h;
    c.script(h);
    auto result = h.run(scan_motion_sensors(h.state));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.text);
  }
}

TEST(Scan, StopFailureOrHangIsIgnored) {
  for (auto step : {Step::fail("nope"), Step::hang()}) {
    Harness h;
    h.add_sensor(1, "CV Sensor 01");
    h.adapter->stop_step = step;
    auto result = h.run(scan_motion_sensors(h.state));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), 1u);
    // A hanging stop may add up to its own timeout, but the sensors already found are still
    // returned.
    EXPECT_LE(h.now(), SCAN_LISTEN_WINDOW + STOP_SCAN_TIMEOUT);
  }
}

TEST(Scan, CachesTheAdapter) {
  Harness h;
  ASSERT_TRUE(h.run(scan_motion_sensors(h.state)));
  ASSERT_TRUE(h.run(scan_motion_sensors(h.state)));
  // Two scans, one listing: the second takes its adapter from the registry.
  EXPECT_EQ(h.backend->adapter_listings, 1);
}

TEST(Scan, DeadlineWhileListingAdapters) {
  Harness h;
  h.backend->adapters_step = Step::hang();
  auto result = h.run(scan_motion_sensors(h.state));
  EXPECT_EQ(result.error(), kScanTimeoutText);
  EXPECT_EQ(h.now(), SCAN_DEADLINE);
  EXPECT_EQ(h.adapter->stops, 0);  // nothing cached, nothing to stop
  h.backend->adapters_step = Step::ok();
  ASSERT_TRUE(h.run(scan_motion_sensors(h.state)));
  // The listing that hung counts as the first. It left no adapter behind, so the next scan has to
  // list again.
  EXPECT_EQ(h.backend->adapter_listings, 2);
}

TEST(Scan, DeadlineWhileReadingPeripheralsDropsTheCachedAdapter) {
  Harness h;
  h.adapter->peripherals_step = Step::hang();
  // Both stops run into their timeout. The one after listening falls within the scan deadline,
  // while the one after the deadline comes on top of it, hence the extra STOP_SCAN_TIMEOUT in the
  // total below and the count of two.
  h.adapter->stop_step = Step::ok(3s);  // a stop that itself runs out of time
  auto result = h.run(scan_motion_sensors(h.state));
  EXPECT_EQ(result.error(), kScanTimeoutText);
  EXPECT_EQ(h.now(), SCAN_DEADLINE + STOP_SCAN_TIMEOUT);
  EXPECT_EQ(h.adapter->stops, 2);
  // After a deadline the adapter is dropped, so the next scan must fetch it anew instead of
  // reusing one that hung.
  h.state->with_registry([](BluetoothMotionRegistry& r) { EXPECT_EQ(r.adapter, nullptr); });
}

}  // namespace
}  // namespace bluetooth_motion
