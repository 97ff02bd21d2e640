#include "bluetooth_motion/monitor.hpp"

#include <gtest/gtest.h>

#include "bluetooth_motion/commands.hpp"
#include "bluetooth_motion/sensor_fixture.hpp"

namespace bluetooth_motion {
namespace {

using namespace std::chrono_literals;
using testing::kSensorA;
using testing::kSensorB;
using testing::uuid;

class Monitor : public testing::SelectedSensors {
 protected:
  // Keeps both links alive through the notification tasks' silence checks.
  void SetUp() override {
    SelectedSensors::SetUp();
    a->clear_log();
    b->clear_log();
  }
};

TEST_F(Monitor, RewritesSelectionBytesEveryCycleAndStaysQuiet) {
  h.advance(3s + 500ms);
  EXPECT_EQ(a->log_of("write"), std::vector<std::string>(3, "write 8a7e1002 01"));
  EXPECT_EQ(b->log_of("write"), std::vector<std::string>(3, "write 8a7e1002 02"));
  EXPECT_TRUE(h.sink->timeline().empty());
}

TEST_F(Monitor, StatusFrameWinsOverBatteryLevel) {
  struct Case {
    const char* label;
    ble::Bytes status;
    std::optional<std::string> status_error;
    ble::Bytes level;
    BatteryFields expected;
  };
  const Case cases[] = {
      {"both", {0x01, 0x37, 0xB8, 0x0B, 0x04}, std::nullopt, {0x3C}, {55, 3000, false, false}},
      {"status_read_fails", {}, "gatt", {0x3C}, {60, 3000, false, false}},
      {"flag_clear", {0x01, 0x37, 0xB8, 0x0B, 0x00}, std::nullopt, {0x3C}, {60, 3000, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    h.state->with_registry([](BluetoothMotionRegistry& r) {
      r.devices.at(kSensorA).battery = {80, 3000, false, false};
    });
    h.sink->clear();
    a->values[uuid(STATUS_CHARACTERISTIC_UUID)] = c.status;
    a->read_errors.clear();
    if (c.status_error) a->read_errors[uuid(STATUS_CHARACTERISTIC_UUID)] = *c.status_error;
    a->values[uuid(BATTERY_LEVEL_UUID)] = c.level;
    h.advance(1s);
    EXPECT_EQ(battery_of(kSensorA), c.expected);
    EXPECT_EQ(h.sink->payloads(kStatusEvent).size(), 1u);
  }
}

TEST_F(Monitor, FailedWritesOfTheSelectedSensorAreReportedEachCycle) {
  a->write_error = "link";
  b->write_error = "link";
  h.advance(3s + 500ms);
  auto statuses = h.sink->payloads(kStatusEvent);
  ASSERT_EQ(statuses.size(), 3u);
  for (const auto& s : statuses) {
    EXPECT_EQ(s["connected"], false);
    EXPECT_EQ(s["deviceId"], kSensorA);
    EXPECT_EQ(s["message"], "设备通信中断：link");
    EXPECT_EQ(s["batteryPercent"], 80);
  }
  a->write_error.reset();
  h.advance(3s);
  EXPECT_EQ(h.sink->payloads(kStatusEvent).size(), 3u);
}

TEST_F(Monitor, EndsWhenTheSelectionIsEmptyOrItsFlagIsSet) {
  h.state->with_registry([](BluetoothMotionRegistry& r) { r.selected_ids.clear(); });
  h.advance(3s);
  EXPECT_TRUE(a->log_of("write").empty());

  auto stop = make_stop_flag();
  h.state->with_registry([](BluetoothMotionRegistry& r) { r.selected_ids = {kSensorA}; });
  spawn_status_monitor(h.context.get_executor(), h.app, h.state, stop);
  h.advance(1500ms);
  EXPECT_EQ(a->log_of("write").size(), 1u);
  stop->store(true);  // during the wait: that cycle reads, but writes no byte
  h.advance(5s);
  EXPECT_EQ(a->log_of("write").size(), 1u);
}

// A monitor pass that is still reading batteries when a release or a new
// selection runs must not write its stale byte after that run's own.
TEST_F(Monitor, APassUnderWayNeverOverwritesALaterSelectionOrRelease) {
  struct Case {
    const char* label;
    bool reselect;  // else release
  };
  for (const Case c : {Case{"release", false}, Case{"select the other sensor", true}}) {
    SCOPED_TRACE(c.label);
    // The next pass hangs in its first battery read (longer than a scan) ...
    a->read_script = {testing::Step::ok(60s)};
    h.advance(1s + 100ms);
    ASSERT_FALSE(a->log_of("read").empty());
    a->clear_log();
    b->clear_log();
    // ... while the run changes what each sensor must be told.
    if (c.reselect) {
      ASSERT_TRUE(h.run(connect_selected_sensors({kSensorB}, h.app, h.state)));
    } else {
      ASSERT_TRUE(h.run(disconnect_devices_body(h.app, h.state)));
    }
    const auto run_a = a->log_of("write");
    const auto run_b = b->log_of("write");
    h.advance(70s);
    const std::string want_a = c.reselect ? "write 8a7e1002 02" : "write 8a7e1002 00";
    const std::string want_b = c.reselect ? "write 8a7e1002 01" : "write 8a7e1002 00";
    ASSERT_FALSE(run_a.empty());
    EXPECT_EQ(run_a.back(), want_a);
    for (const auto& w : a->log_of("write")) EXPECT_EQ(w, want_a);
    for (const auto& w : b->log_of("write")) EXPECT_EQ(w, want_b);
    if (!c.reselect) {
      EXPECT_EQ(a->log_of("write").size(), run_a.size());  // nothing after a release
    }
    ASSERT_FALSE(run_b.empty());
    // Back to A alone for the next case.
    a->read_script.clear();
    ASSERT_TRUE(h.run(connect_selected_sensors({kSensorA}, h.app, h.state)));
  }
}

}  // namespace
}  // namespace bluetooth_motion
