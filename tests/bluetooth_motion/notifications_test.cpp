/*
 * Feeds raw frames, silence and link losses to the sensors' notification tasks, then checks the
 * events that reach the sink and the records left in the registry. Sensor a is the selected one; b
 * is connected but not selected. Both tasks run on the harness's context, so a pushed value has no
 * visible effect until the test advances the virtual clock. The expected changes build on a's
 * starting record of 80 % and 3000 mV.
 */
#include "bluetooth_motion/notifications.hpp"

#include <gtest/gtest.h>

#include "bluetooth_motion/sensor_fixture.hpp"

namespace bluetooth_motion {
namespace {

using namespace std::chrono_literals;
using testing::kSensorA;
using testing::kSensorB;

// Multi-byte fields are little-endian. Kind 1, gesture 1 (clap), sequence 5, peak 0x2710 = 10000
// us, detected 0x2B58 = 11096 us, and battery 0x40 = 64 % at index 14. The latency is 11096 -
// 10000 = 1096 us, or 1.096 ms.
const ble::Bytes kTap = {0x01, 0x01, 0x05, 0x00, 0x10, 0x27, 0x00, 0x00,
                         0x58, 0x2B, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00};

class Notifications : public testing::SelectedSensors {};

// The status monitor may report battery changes meanwhile; these are the
// reports of a connection that ended.
std::vector<shell::json> lost_reports(const testing::RecordingSink& sink) {
  std::vector<shell::json> out;
  for (auto& s : sink.payloads(kStatusEvent)) {
    if (s["connected"] == false) out.push_back(s);
  }
  return out;
}

TEST_F(Notifications, TapOfTheSelectedSensorReachesThePageAfterItsStatus) {
  // The stamp is the backend's receipt time, kept however late the task runs.
  a->notify(MOTION_CHARACTERISTIC_UUID, kTap, 5000.25);
  h.advance(10ms);
  auto timeline = h.sink->timeline();
  ASSERT_EQ(timeline.size(), 2u);
  // The tap's 64 % differs from the recorded 80 %, so the battery change goes out as a status of
  // its own ahead of the tap.
  EXPECT_EQ(
      timeline[0],
      R"(bluetooth-motion-status {"connected":true,"deviceId":"C4:5E:12:00:00:01","deviceName":"CV Sensor 01",)"
      R"("batteryPercent":64,"batteryMillivolts":3000,"batteryCharging":false,"externalPower":false,"message":null})");
  EXPECT_EQ(timeline[1],
            R"(motion-tap {"peakUs":10000,"detectedUs":11096,"latencyMs":1.096,"source":"clap","sequence":5,)"
            R"("deviceId":"C4:5E:12:00:00:01","deviceName":"CV Sensor 01","hostTimeMs":5000.25})");
  EXPECT_EQ(battery_of(kSensorA).percent, 64);

  a->notify(MOTION_CHARACTERISTIC_UUID, kTap);  // same percent: no second status
  h.advance(10ms);
  EXPECT_EQ(h.sink->payloads(kStatusEvent).size(), 1u);
  EXPECT_EQ(h.sink->payloads(kTapEvent).size(), 2u);
}

TEST_F(Notifications, FramesThatDoNotDecodeChangeNothing) {
  // Each of the three frames breaks one rule and keeps the rest of kTap valid: 15 bytes instead of
  // 16, kind 2, gesture 3.
  auto short_frame = kTap;
  short_frame.pop_back();
  auto wrong_kind = kTap;
  wrong_kind[0] = 2;
  auto gesture_3 = kTap;
  gesture_3[1] = 3;
  for (const auto& frame : {short_frame, wrong_kind, gesture_3}) a->notify(MOTION_CHARACTERISTIC_UUID, frame);
  a->notify(STATUS_CHARACTERISTIC_UUID, {0x01, 0x10, 0xB8, 0x0B, 0x01});  // millivolts flag clear
  a->notify(STATUS_CHARACTERISTIC_UUID, {0x01, 0x10, 0xC3, 0x09, 0x04});  // 2499 mV
  a->notify(BATTERY_LEVEL_UUID, {0x00});
  // A valid tap under another characteristic: the uuid decides how a value is read, not its
  // content.
  a->notify("0000ffff-0000-1000-8000-00805f9b34fb", kTap);
  h.advance(10ms);
  EXPECT_TRUE(h.sink->timeline().empty());
  EXPECT_EQ(battery_of(kSensorA).percent, 80);
}

TEST_F(Notifications, UnselectedSensorKeepsItsBatteryButSendsNothing) {
  b->notify(MOTION_CHARACTERISTIC_UUID, kTap);
  // Arrives after the tap's 64 % and replaces it: 0 % and 0x09C4 = 2500 mV, the lowest voltage
  // accepted. Zero counts as a reading here, though the battery level characteristic refuses it.
  b->notify(STATUS_CHARACTERISTIC_UUID, {0x01, 0x00, 0xC4, 0x09, 0x04});
  h.advance(10ms);
  EXPECT_TRUE(h.sink->timeline().empty());
  EXPECT_EQ(battery_of(kSensorB), (BatteryFields{0, 2500, false, false}));
}

TEST_F(Notifications, StatusAndBatteryLevelReportOnlyChanges) {
  a->notify(STATUS_CHARACTERISTIC_UUID, {0x01, 0x50, 0xB8, 0x0B, 0x04});  // identical to the record
  a->notify(STATUS_CHARACTERISTIC_UUID, {0x01, 0x4B, 0xB8, 0x0B, 0x06});  // 75 %, charging
  a->notify(BATTERY_LEVEL_UUID, {0x4B});                                  // 75 again
  a->notify(BATTERY_LEVEL_UUID, {0x46});                                  // 70
  h.advance(10ms);
  auto statuses = h.sink->payloads(kStatusEvent);
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[0]["batteryPercent"], 75);
  EXPECT_EQ(statuses[0]["batteryCharging"], true);
  EXPECT_EQ(statuses[1]["batteryPercent"], 70);
  // A battery level carries a percentage alone, so the voltage from the earlier status frame must
  // survive it.
  EXPECT_EQ(statuses[1]["batteryMillivolts"], 3000);
}

TEST_F(Notifications, SilenceWhileConnectedIsNothing) {
  // Long enough for silence checks to come round; silence makes the task look at the link, and a
  // live link means no loss.
  h.advance(10s);
  EXPECT_TRUE(h.sink->payloads(kStatusEvent).empty());
  EXPECT_TRUE(registered(kSensorA));
}

TEST_F(Notifications, LostSelectedSensorIsReportedOnceWithItsStartValues) {
  a->notify(BATTERY_LEVEL_UUID, {0x46});  // a later value; the loss reports the start values
  h.advance(10ms);
  h.sink->clear();
  a->drop_link();
  h.advance(3s);
  auto statuses = lost_reports(*h.sink);
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(
      statuses[0].dump(),
      R"({"connected":false,"deviceId":"C4:5E:12:00:00:01","deviceName":"CV Sensor 01","batteryPercent":80,)"
      R"("batteryMillivolts":3000,"batteryCharging":false,"externalPower":false,"message":"腕部传感器连接已断开"})");
  EXPECT_FALSE(registered(kSensorA));
  h.state->with_registry([](BluetoothMotionRegistry& r) { EXPECT_TRUE(r.selected_ids.empty()); });
  // Further time must not repeat the report, since the record has gone and its task with it.
  h.advance(5s);
  EXPECT_EQ(lost_reports(*h.sink).size(), 1u);
}

TEST_F(Notifications, AnyNotificationRestartsTheSilenceWait) {
  h.advance(1500ms);
  a->drop_link();
  a->notify("0000ffff-0000-1000-8000-00805f9b34fb", {0x01});
  // The link drops at 1.5 s and the notification arrives at that same moment. At 3.4 s, 1.9 s
  // after it, the record is still there; at 5.4 s it has gone. Even a characteristic with no
  // handler counts as a sign of life.
  h.advance(1900ms);
  EXPECT_TRUE(registered(kSensorA));
  h.advance(2s);
  EXPECT_FALSE(registered(kSensorA));
}

TEST_F(Notifications, LostUnselectedSensorLeavesQuietly) {
  b->drop_link();
  h.advance(3s);
  EXPECT_FALSE(registered(kSensorB));
  EXPECT_TRUE(h.sink->timeline().empty());
  h.state->with_registry(
      [](BluetoothMotionRegistry& r) { EXPECT_EQ(r.selected_ids, std::vector{kSensorA}); });
}

// A stream that ended used to end its task silently, leaving a record that no
// longer tapped and that no selection would ever connect again.
TEST_F(Notifications, EndedStreamCountsAsALoss) {
  a->end_streams();
  // No silence wait has to run out here: the end of the stream alone reports the loss within 10
  // ms.
  h.advance(10ms);
  EXPECT_FALSE(registered(kSensorA));
  auto statuses = h.sink->payloads(kStatusEvent);
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0]["message"], kSensorLostText);
}

// A record replaced under the same id used to leave its task running beside
// the new record's, so every tap arrived twice.
TEST_F(Notifications, ReplacedRecordsTaskStops) {
  auto replacement = h.state->with_registry([](BluetoothMotionRegistry& r) {
    auto copy = r.devices.at(kSensorA);
    // The flag is shared with the running task, so a copy that kept the old one would be stopped
    // together with the record it replaces.
    copy.stop = make_stop_flag();
    return copy;
  });
  spawn_sensor_notifications(h.context.get_executor(), h.app, h.state, replacement);
  // The context does not run between the spawn and this call, so the new task finds its own record
  // registered when it first looks.
  h.state->with_registry([&](BluetoothMotionRegistry& r) { register_sensor(r, replacement); });
  h.advance(10ms);
  a->notify(MOTION_CHARACTERISTIC_UUID, kTap);
  h.advance(10ms);
  EXPECT_EQ(h.sink->payloads(kTapEvent).size(), 1u);
  a->drop_link();
  // The surviving task must still watch the link and remove the replacement record.
  h.advance(5s);
  EXPECT_FALSE(registered(kSensorA));
}

}  // namespace
}  // namespace bluetooth_motion
