/*
 * Tests the path from chosen ids to connected, subscribed and registered sensors. A selection
 * drops empty and repeated ids, scans, connects the sensors in range, writes each one's role,
 * subscribes, and then stores the selection, starts a monitor and emits a status event. The tests
 * script the fake peripherals, run the flow on virtual time, and compare each peripheral's call
 * log with the registry and the event sink. Registry state carries over between runs on one
 * harness, which the tests of repeated selection rely on.
 */
#include "bluetooth_motion/select.hpp"

#include <gtest/gtest.h>

#include "bluetooth_motion/harness.hpp"

namespace bluetooth_motion {
namespace {

using namespace std::chrono_literals;
using testing::Harness;
using testing::Step;
using testing::uuid;

const std::string kA = "C4:5E:12:00:00:01";
const std::string kB = "C4:5E:12:00:00:02";
const std::string kC = "C4:5E:12:00:00:03";

// Matches whole log entries, so counting "connect" does not pick up "disconnect", and a
// subscription is counted only for the characteristic named.
std::size_t count(const std::vector<std::string>& log, std::string_view entry) {
  return static_cast<std::size_t>(std::ranges::count(log, std::string(entry)));
}

TEST(DedupeIds, DropsEmptyAndRepeatedIds) {
  // The first occurrence keeps its place. As the next line shows, ids are neither trimmed nor
  // case-folded, so " A", "A" and "a" are three ids.
  EXPECT_EQ(dedupe_ids({"A", "", "A", "B"}), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(dedupe_ids({" A", "A", "a"}), (std::vector<std::string>{" A", "A", "a"}));
  EXPECT_TRUE(dedupe_ids({"", ""}).empty());
}

TEST(PickCharacteristics, RefusesOldFirmware) {
  const auto service = uuid(MOTION_SERVICE_UUID);
  auto chr = [&](std::string_view id, std::uint8_t props) {
    return ble::Characteristic{uuid(id), service, props, {}, ""};
  };
  struct Case {
    const char* label;
    std::vector<ble::Characteristic> found;
    std::string error;
  };
  // Motion must offer notify and selection must offer write with response; having the
  // characteristic is not enough. Motion is checked first, so an empty list reports old firmware,
  // not a missing selection feature. Battery level and status are optional, as the minimal case
  // shows.
  const Case cases[] = {
      {"motion_read_only",
       {chr(MOTION_CHARACTERISTIC_UUID, ble::kPropRead), chr(SELECTION_CHARACTERISTIC_UUID, ble::kPropWrite)},
       "S 仍是旧固件，请重新烧录后再连接"},
      {"selection_without_response",
       {chr(MOTION_CHARACTERISTIC_UUID, ble::kPropNotify),
        chr(SELECTION_CHARACTERISTIC_UUID, ble::kPropWriteWithoutResponse)},
       "S 缺少设备选择功能，请重新烧录后再连接"},
      {"nothing", {}, "S 仍是旧固件，请重新烧录后再连接"},
      {"minimal",
       {chr(MOTION_CHARACTERISTIC_UUID, ble::kPropNotify),
        chr(SELECTION_CHARACTERISTIC_UUID, ble::kPropWrite)},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto picked = pick_characteristics(c.found, "S");
    if (c.error.empty()) {
      ASSERT_TRUE(picked);
      EXPECT_FALSE(picked->battery_level);
      EXPECT_FALSE(picked->status);
    } else {
      EXPECT_EQ(picked.error(), c.error);
    }
  }
}

// Connection and discovery retries of a chosen sensor, on the virtual clock.
TEST(ConnectMotionSensor, RetriesAndMessages) {
  // The scripted steps are used up in order, and a call beyond the script succeeds. A failed
  // connect is followed by a disconnect, a 300 ms pause and one more try. A failed discovery is
  // followed by a disconnect, a 400 ms pause, one reconnect and one more discovery.
  struct Case {
    const char* label;
    std::deque<Step> connects;
    std::deque<Step> discoveries;
    std::string error;  // empty: success
    std::size_t connect_calls;
    std::size_t disconnect_calls;
    Millis elapsed;  // after the scan
  };
  // In worst_case the first connect fails, the second works, discovery fails, and the third
  // connect leads to a good discovery: 3 connects, 2 disconnects and 300 + 400 ms. The reconnect
  // after a failed discovery gets no retry of its own, so reconnect_fails ends after 400 ms. Error
  // texts give the latest cause first and the first attempt's cause after it. Each timed-out
  // connect costs 8000 ms and each timed-out discovery 6000 ms.
  const Case cases[] = {
      {"first_try", {}, {}, "", 1, 0, 0ms},
      {"second_connect", {Step::fail("a")}, {}, "", 2, 1, 300ms},
      {"connect_twice_fails",
       {Step::fail("a"), Step::fail("b")},
       {},
       "无法连接 CV Sensor 01：b；首次尝试：a",
       2,
       2,
       300ms},
      {"connect_times_out",
       {Step::hang(), Step::hang()},
       {},
       "无法连接 CV Sensor 01：操作超时；首次尝试：操作超时",
       2,
       2,
       8000ms + 300ms + 8000ms},
      {"second_discovery", {}, {Step::fail("d")}, "", 2, 1, 400ms},
      {"reconnect_fails",
       {Step::ok(), Step::fail("c")},
       {Step::fail("d")},
       "无法重新连接 CV Sensor 01：c；首次读取动作服务：d",
       2,
       2,
       400ms},
      {"discovery_twice_fails",
       {},
       {Step::fail("e1"), Step::fail("e2")},
       "无法读取 CV Sensor 01 的动作服务：e2；首次尝试：e1",
       2,
       2,
       400ms},
      {"discovery_times_out",
       {},
       {Step::hang(), Step::hang()},
       "无法读取 CV Sensor 01 的动作服务：操作超时；首次尝试：操作超时",
       2,
       2,
       6000ms + 400ms + 6000ms},
      {"worst_case", {Step::fail("a")}, {Step::fail("d")}, "", 3, 2, 300ms + 400ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Harness h;
    auto sensor = h.add_sensor(1, "CV Sensor 01");
    sensor->connect_script = c.connects;
    sensor->discover_script = c.discoveries;
    auto result = h.run(connect_selected_sensors({kA}, h.app, h.state));
    if (c.error.empty()) {
      ASSERT_TRUE(result) << result.error();
    } else {
      EXPECT_EQ(result.error(), c.error);
    }
    EXPECT_EQ(count(sensor->log(), "connect"), c.connect_calls);
    EXPECT_EQ(count(sensor->log(), "disconnect"), c.disconnect_calls);
    // The scan adds exactly its listening window, so the rest is time spent on retries and
    // timeouts.
    EXPECT_EQ(h.now(), SCAN_LISTEN_WINDOW + c.elapsed);
  }
}

TEST(ConnectMotionSensor, LinkQueryFailureKeepsTheLink) {
  Harness h;
  auto sensor = h.add_sensor(1, "CV Sensor 01");
  sensor->is_connected_error = "x";
  EXPECT_EQ(h.run(connect_selected_sensors({kA}, h.app, h.state)).error(),
            "无法读取 CV Sensor 01 的连接状态：x");
  // When the link state cannot be read, the attempt ends without a disconnect, since the link may
  // be up and working.
  EXPECT_EQ(count(sensor->log(), "disconnect"), 0u);
}

TEST(ConnectMotionSensor, AlreadyConnectedIsNotConnectedAgain) {
  Harness h;
  auto sensor = h.add_sensor(1, "CV Sensor 01");
  sensor->connected = true;
  ASSERT_TRUE(h.run(connect_selected_sensors({kA}, h.app, h.state)));
  EXPECT_EQ(count(sensor->log(), "connect"), 0u);
  // Skipping the connect does not skip discovery: the characteristics are still needed for writing
  // and subscribing.
  EXPECT_EQ(count(sensor->log(), "discover"), 1u);
}

// Battery values come from three places, in falling priority: the status frame, the battery level
// characteristic, and the scan entry. In the frame 0x37 is 55 percent, and B8 0B with the low byte
// first is 0x0BB8, or 3000 mV. An empty status value counts as no frame; then 0x3C gives 60
// percent and the other fields stay as scanned. A level of zero is not taken as a reading, so the
// scanned 80 remains.
TEST(ConnectMotionSensor, FirstBatteryValues) {
  struct Case {
    const char* label;
    ble::Bytes status;
    ble::Bytes level;
    BatteryFields expected;
  };
  // The scan entry's advertisement says percent 80, 3300 mV, external power.
  const Case cases[] = {
      {"status_frame_wins", {0x01, 0x37, 0xB8, 0x0B, 0x06}, {0x3C}, {55, 3000, true, false}},
      {"level_without_frame", {}, {0x3C}, {60, 3300, false, true}},
      {"level_zero_uses_scan", {}, {0x00}, {80, 3300, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Harness h;
    auto sensor = testing::make_wrist_sensor(
        h.world, {.address = testing::address_of(1),
                  .name = "CV Sensor 01",
                  .advertise_service = true,
                  .manufacturer_data = {{0xFFFF, {0x43, 0x56, 0x02, 0x50, 0x01, 0x00, 0xE4, 0x0C, 0x05}}},
                  .rssi = -60});
    h.adapter->list.push_back(sensor);
    sensor->values[uuid(STATUS_CHARACTERISTIC_UUID)] = c.status;
    sensor->values[uuid(BATTERY_LEVEL_UUID)] = c.level;
    auto result = h.run(connect_selected_sensors({kA}, h.app, h.state));
    ASSERT_TRUE(result);
    h.state->with_registry(
        [&](BluetoothMotionRegistry& r) { EXPECT_EQ(r.devices.at(kA).battery, c.expected); });
    EXPECT_EQ((*result)[0].battery_percent, c.expected.percent);
  }
}

TEST(ConnectSelectedSensors, ConnectsEverySensorInRangeAndSelectsTheChosen) {
  Harness h;
  auto a = h.add_sensor(1, "CV Sensor 01");
  auto b = h.add_sensor(2, "CV Sensor 02");
  auto c = h.add_sensor(3, "CV Sensor 03");
  auto result = h.run(connect_selected_sensors({kB, kA}, h.app, h.state));
  ASSERT_TRUE(result) << result.error();
  ASSERT_EQ(result->size(), 2u);
  // Results follow the order of the ids asked for, not the order in which the sensors were found.
  EXPECT_EQ((*result)[0].device_id, kB);
  EXPECT_EQ((*result)[1].device_id, kA);
  EXPECT_TRUE((*result)[0].connected);
  EXPECT_EQ((*result)[0].message, std::nullopt);

  // The role write ends in 01 for a chosen sensor and 02 for one that is only kept connected.
  // Motion notifications are for chosen sensors alone, while status and battery level are
  // subscribed on all three, so an unchosen sensor still reports its battery.
  for (auto& [sensor, chosen] : {std::pair{a, true}, std::pair{b, true}, std::pair{c, false}}) {
    EXPECT_EQ(sensor->log_of("write"),
              (std::vector<std::string>{chosen ? "write 8a7e1002 01" : "write 8a7e1002 02"}));
    EXPECT_EQ(count(sensor->log(), "subscribe 8a7e1001"), chosen ? 1u : 0u);
    EXPECT_EQ(count(sensor->log(), "subscribe 8a7e1003"), 1u);
    EXPECT_EQ(count(sensor->log(), "subscribe 00002a19"), 1u);
    EXPECT_EQ(count(sensor->log(), "notifications"), 1u);
  }
  h.state->with_registry([&](BluetoothMotionRegistry& r) {
    EXPECT_EQ(r.selected_ids, (std::vector<std::string>{kB, kA}));
    EXPECT_EQ(r.devices.size(), 3u);
    EXPECT_TRUE(r.devices.at(kA).selected);
    EXPECT_FALSE(r.devices.at(kC).selected);
    // An ASSERT inside this lambda leaves only the lambda, so the test body carries on after a
    // failure here.
    ASSERT_NE(r.monitor_stop, nullptr);
  });
  auto events = h.sink->payloads(kStatusEvent);
  ASSERT_EQ(events.size(), 1u);
  // Two sensors were chosen, but a single event goes out, and it carries the first one's status.
  EXPECT_EQ(events[0], write_bluetooth_motion_status((*result)[0]));
}

TEST(ConnectSelectedSensors, RefusalsAndTheirTexts) {
  struct Case {
    const char* label;
    std::vector<std::string> ids;
    std::function<void(Harness&, testing::FakePeripheral&)> script;
    std::string text;
    int scans;
  };
  // An empty choice is refused before any scan, hence 0 starts. In write_fails the sensor that
  // fails is not the chosen one, yet the selection is refused: once a sensor is connected, its
  // role must be set. An unchosen sensor that cannot be connected at all is merely skipped.
  const Case cases[] = {
      {"no_id", {"", ""}, [](Harness&, auto&) {}, "请先选择腕部传感器", 0},
      {"empty_list", {}, [](Harness&, auto&) {}, "请先选择腕部传感器", 0},
      {"not_in_range", {kC}, [](Harness&, auto&) {}, "没有找到这台腕部传感器，请确认开关已打开", 1},
      {"lower_case",
       {"c4:5e:12:00:00:01"},
       [](Harness&, auto&) {},
       "没有找到这台腕部传感器，请确认开关已打开",
       1},
      {"old_firmware",
       {kB},
       [](Harness& h, auto&) { h.add_sensor(2, "CV Sensor 02")->chars[0].properties = ble::kPropRead; },
       "CV Sensor 02 仍是旧固件，请重新烧录后再连接",
       1},
      {"write_fails",
       {kA},
       [](Harness& h, auto&) { h.add_sensor(2, "CV Sensor 02")->write_error = "gatt"; },
       "无法设置 CV Sensor 02：gatt",
       1},
      {"subscribe_fails",
       {kA},
       [](Harness&, auto& a) { a.subscribe_error = "busy"; },
       "无法接收 CV Sensor 01 的动作：busy",
       1},
      {"scan_fails", {kA}, [](Harness& h, auto&) { h.backend->list.clear(); }, "电脑没有可用的蓝牙适配器", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Harness h;
    auto a = h.add_sensor(1, "CV Sensor 01");
    c.script(h, *a);
    auto result = h.run(connect_selected_sensors(c.ids, h.app, h.state));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.text);
    EXPECT_EQ(h.adapter->starts, c.scans);
    EXPECT_TRUE(h.sink->payloads(kStatusEvent).empty());
    // A refused first selection leaves no chosen ids and no monitor behind.
    h.state->with_registry([](BluetoothMotionRegistry& r) {
      EXPECT_TRUE(r.selected_ids.empty());
      EXPECT_EQ(r.monitor_stop, nullptr);
    });
  }
}

TEST(ConnectSelectedSensors, UnchosenSensorThatFailsIsSkipped) {
  Harness h;
  h.add_sensor(1, "CV Sensor 01");
  auto b = h.add_sensor(2, "CV Sensor 02");
  // Two failures use up both connect attempts, so this sensor never gets as far as registration.
  b->connect_script = {Step::fail("x"), Step::fail("y")};
  ASSERT_TRUE(h.run(connect_selected_sensors({kA}, h.app, h.state)));
  h.state->with_registry([](BluetoothMotionRegistry& r) { EXPECT_EQ(r.devices.size(), 1u); });
}

TEST(ConnectSelectedSensors, ReselectionMovesTheSelectionWithoutReconnecting) {
  Harness h;
  auto a = h.add_sensor(1, "CV Sensor 01");
  auto b = h.add_sensor(2, "CV Sensor 02");
  ASSERT_TRUE(h.run(connect_selected_sensors({kA}, h.app, h.state)));
  // Holds on to the first monitor's flag, since the next selection puts another one in the
  // registry.
  auto first_monitor = h.state->with_registry([](BluetoothMotionRegistry& r) { return r.monitor_stop; });
  // Clearing the logs makes the counts below cover the second selection only.
  a->clear_log();
  b->clear_log();
  ASSERT_TRUE(h.run(connect_selected_sensors({kB}, h.app, h.state)));
  EXPECT_EQ(count(a->log(), "connect") + count(b->log(), "connect"), 0u);
  // The old sensor is told 02 and loses its motion subscription, but stays connected and
  // registered, so it can be chosen again without a new connect.
  EXPECT_EQ(a->log_of("write"), (std::vector<std::string>{"write 8a7e1002 02"}));
  EXPECT_EQ(count(a->log(), "unsubscribe 8a7e1001"), 1u);
  EXPECT_EQ(b->log_of("write"), (std::vector<std::string>{"write 8a7e1002 01"}));
  EXPECT_EQ(count(b->log(), "subscribe 8a7e1001"), 1u);
  // The old monitor is told to stop, and the new one gets its own flag, still unset. With a shared
  // flag, stopping one would stop both.
  EXPECT_TRUE(first_monitor->load());
  h.state->with_registry([&](BluetoothMotionRegistry& r) {
    EXPECT_EQ(r.selected_ids, std::vector<std::string>{kB});
    EXPECT_NE(r.monitor_stop, first_monitor);
    EXPECT_FALSE(r.monitor_stop->load());
  });

  // Choosing the same sensor again keeps its motion subscription but repeats the status
  // subscription and the role write. The number of writes is left open; only their content is
  // fixed.
  b->clear_log();
  ASSERT_TRUE(h.run(connect_selected_sensors({kB}, h.app, h.state)));
  EXPECT_EQ(count(b->log(), "subscribe 8a7e1001"), 0u);
  EXPECT_EQ(count(b->log(), "subscribe 8a7e1003"), 1u);
  ASSERT_FALSE(b->log_of("write").empty());
  for (const auto& w : b->log_of("write")) EXPECT_EQ(w, "write 8a7e1002 01");  // the monitor writes too
}

// Two selections that overlapped used to connect one sensor twice and start
// two notification tasks, so each tap reached the page twice.
TEST(ConnectSelectedSensors, OverlappingSelectionsConnectASensorOnce) {
  Harness h;
  auto a = h.add_sensor(1, "CV Sensor 01");
  auto first = h.start(connect_selected_sensors({kA}, h.app, h.state));
  auto second = h.start(connect_selected_sensors({kA}, h.app, h.state));
  // Drives both selections together until each has a result, with 60 s as the limit, so they
  // really overlap.
  h.drive([&] { return first->has_value() && second->has_value(); }, 60s);
  ASSERT_TRUE(first->has_value() && **first);
  ASSERT_TRUE(second->has_value() && **second);
  EXPECT_EQ(count(a->log(), "connect"), 1u);
  EXPECT_EQ(count(a->log(), "notifications"), 1u);
  a->notify(MOTION_CHARACTERISTIC_UUID, {1, 1, 5, 0, 0x10, 0x27, 0, 0, 0x58, 0x2B, 0, 0, 0, 0, 0x40, 0});
  h.advance(10ms);
  EXPECT_EQ(h.sink->payloads(kTapEvent).size(), 1u);
}

// A sensor whose notification stream was refused used to stay registered for
// good, tapping nothing, and was never connected again.
TEST(ConnectSelectedSensors, RefusedStreamLeavesTheSensorUnregistered) {
  Harness h;
  auto a = h.add_sensor(1, "CV Sensor 01");
  a->refuse_stream = true;
  EXPECT_EQ(h.run(connect_selected_sensors({kA}, h.app, h.state)).error(), "这台设备无法建立动作数据连接");
  // The connect succeeded and only the stream was refused, yet no record may remain, or the next
  // selection would take the sensor as ready.
  h.state->with_registry([](BluetoothMotionRegistry& r) { EXPECT_TRUE(r.devices.empty()); });
  a->refuse_stream = false;
  ASSERT_TRUE(h.run(connect_selected_sensors({kA}, h.app, h.state)));
  // The refused request is logged too, so one refusal and one success make two.
  EXPECT_EQ(count(a->log(), "notifications"), 2u);
}

}  // namespace
}  // namespace bluetooth_motion
