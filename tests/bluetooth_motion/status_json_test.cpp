/*
 * Fixes the exact JSON text for statuses, scanned devices and taps. The tests fill plain structs,
 * serialize them and compare the dumped string, so key order, null handling and number format all
 * count, not just the values. Absent optional fields are written as null and their keys are kept.
 */
#include "bluetooth_motion/status_json.hpp"

#include <gtest/gtest.h>

namespace bluetooth_motion {
namespace {

TEST(StatusJson, WritesEveryKeyInOrder) {
  struct Case {
    const char* label;
    BluetoothMotionStatus status;
    const char* expected;
  };
  BluetoothMotionStatus full;
  full.connected = true;
  full.device_id = "C4:5E:12:00:AB:7F";
  full.device_name = "A \"quoted\" \\ name";
  // Zero percent, and false for charging below, are real values and must not turn into null.
  // External power stays unset to show the difference.
  full.battery_percent = 0;
  full.battery_millivolts = 4500;
  full.battery_charging = false;
  full.message = "已选设备当前不可用";
  const Case cases[] = {
      {"empty",
       {},
       R"({"connected":false,"deviceId":null,"deviceName":null,"batteryPercent":null,"batteryMillivolts":null,"batteryCharging":null,"externalPower":null,"message":null})"},
      {"full", full,
       R"({"connected":true,"deviceId":"C4:5E:12:00:AB:7F","deviceName":"A \"quoted\" \\ name","batteryPercent":0,"batteryMillivolts":4500,"batteryCharging":false,"externalPower":null,"message":"已选设备当前不可用"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(write_bluetooth_motion_status(c.status).dump(), c.expected);
    // Both functions must give the same text for the same status.
    EXPECT_EQ(bluetooth_motion_status_body(c.status).dump(), c.expected);
  }
}

TEST(DeviceJson, WritesTenKeysWithSignedRssi) {
  struct Case {
    std::optional<std::int16_t> rssi;
    const char* rssi_text;
  };
  // The two ends of the 16-bit range show that the sign survives. Zero is written as a number, and
  // only an absent rssi becomes null. The empty short id is written as "", since it is a plain
  // string.
  const Case cases[] = {{-61, "-61"}, {0, "0"}, {-32768, "-32768"}, {32767, "32767"}, {std::nullopt, "null"}};
  for (const auto& c : cases) {
    BluetoothMotionDevice d;
    d.id = "C4:5E:12:00:00:01";
    d.name = "CV 腕部传感器";
    d.battery_percent = 100;
    d.external_power = true;
    d.rssi = c.rssi;
    d.selected = true;
    EXPECT_EQ(write_bluetooth_motion_device(d).dump(),
              std::string(
                  R"({"id":"C4:5E:12:00:00:01","name":"CV 腕部传感器","shortId":"","batteryPercent":100,)") +
                  R"("batteryMillivolts":null,"batteryCharging":null,"externalPower":true,"rssi":)" +
                  c.rssi_text + R"(,"connected":false,"selected":true})");
  }
}

TEST(MotionTapJson, BluetoothVariantHasItsSevenKeysThenTheHostStamp) {
  TapFrame f;
  f.gesture = 1;
  f.sequence = 5;
  f.peak_us = 10000;
  f.detected_us = 11096;
  // Latency is detected minus peak, in milliseconds: 11096 - 10000 = 1096 µs, or 1.096.
  EXPECT_EQ(motion_tap_json(f, "C4:5E:12:00:00:01", "CV Sensor 01", 86400123.456789).dump(),
            R"({"peakUs":10000,"detectedUs":11096,"latencyMs":1.096,"source":"clap","sequence":5,)"
            R"("deviceId":"C4:5E:12:00:00:01","deviceName":"CV Sensor 01","hostTimeMs":86400123.456789})");
  f.gesture = 2;
  // The microsecond counter has wrapped between peak and detection. The peak lies 256 before 2^32
  // and detection 256 after it, so unsigned 32-bit subtraction gives 512 µs, or 0.512 ms, where
  // signed or wider arithmetic would give a huge negative number.
  f.peak_us = 4294967040u;
  f.detected_us = 256;
  EXPECT_EQ(motion_tap_json(f, "x", "y", 0)["latencyMs"].dump(), "0.512");
  EXPECT_EQ(motion_tap_json(f, "x", "y", 0)["source"], "punch");
}

}  // namespace
}  // namespace bluetooth_motion
