#pragma once
#include "bluetooth_motion/harness.hpp"
#include "bluetooth_motion/select.hpp"

namespace bluetooth_motion::testing {

inline const std::string kSensorA = "C4:5E:12:00:00:01";
inline const std::string kSensorB = "C4:5E:12:00:00:02";

// Two wrist sensors in range, A selected through the real flow (B connected,
// not selected); the timeline starts empty.
struct SelectedSensors : ::testing::Test {
  void SetUp() override {
    a = h.add_sensor(1, "CV Sensor 01");
    b = h.add_sensor(2, "CV Sensor 02");
    a->values[uuid(STATUS_CHARACTERISTIC_UUID)] = {0x01, 0x50, 0xB8, 0x0B, 0x04};  // 80 %, 3000 mV
    auto selected = h.run(connect_selected_sensors({kSensorA}, h.app, h.state));
    ASSERT_TRUE(selected) << selected.error();
    h.sink->clear();
  }

  BatteryFields battery_of(const std::string& id) {
    return h.state->with_registry([&](BluetoothMotionRegistry& r) { return r.devices.at(id).battery; });
  }
  bool registered(const std::string& id) {
    return h.state->with_registry([&](BluetoothMotionRegistry& r) { return r.devices.contains(id); });
  }

  Harness h;
  std::shared_ptr<FakePeripheral> a;
  std::shared_ptr<FakePeripheral> b;
};

}  // namespace bluetooth_motion::testing
