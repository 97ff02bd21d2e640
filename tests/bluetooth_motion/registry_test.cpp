/*
 * Checks how the registry of connected sensors starts out, how its lock mark behaves, and how
 * battery merges, id lookups and replaced records work. The first two tests reach the registry
 * through with_registry on a harness, and the rest call the free functions on local data. A
 * record's stop flag is a shared object, so a copy of a record and the registry entry made from it
 * act on the same flag.
 */
#include "bluetooth_motion/registry.hpp"

#include <gtest/gtest.h>

#include "bluetooth_motion/harness.hpp"

namespace bluetooth_motion {
namespace {

using testing::Harness;

ConnectedMotionSensor record(std::string id) {
  ConnectedMotionSensor r;
  r.id = std::move(id);
  r.name = "CV Sensor " + r.id;
  return r;
}

TEST(Registry, StartsEmpty) {
  Harness h;
  h.state->with_registry([](BluetoothMotionRegistry& r) {
    EXPECT_TRUE(r.selected_ids.empty());
    EXPECT_TRUE(r.devices.empty());
    EXPECT_EQ(r.adapter, nullptr);
    EXPECT_EQ(r.monitor_stop, nullptr);
  });
}

// Looks before, inside and after the call, so a mark that stays set once the callback returns
// fails as well.
TEST(Registry, LockMarkIsVisibleOnlyInside) {
  Harness h;
  EXPECT_FALSE(registry_lock_held());
  h.state->with_registry([](BluetoothMotionRegistry&) { EXPECT_TRUE(registry_lock_held()); });
  EXPECT_FALSE(registry_lock_held());
}

TEST(MergeBatteryReading, ReplacesPresentFieldsAndTellsChange) {
  using std::nullopt;
  // The two field lists differ in order: BatteryFields holds percent, millivolts, charging,
  // external power, while a reading holds millivolts, percent, external power, charging. That is
  // why the reading {3100, 60, true, false} ends up as {60, 3100, false, true}.
  struct Case {
    const char* label;
    BatteryFields before;
    SensorBatteryReading reading;
    BatteryFields after;
    bool changed;
  };
  const Case cases[] = {
      {"percent_new", {}, percent_only(64), {64, nullopt, nullopt, nullopt}, true},
      {"percent_same", {64, 3000, true, false}, percent_only(64), {64, 3000, true, false}, false},
      {"absent_keeps", {64, 3000, true, false}, {}, {64, 3000, true, false}, false},
      {"status_whole", {64, 3000, true, false}, {3100, 60, true, false}, {60, 3100, false, true}, true},
      {"same_status", {60, 3100, false, true}, {3100, 60, true, false}, {60, 3100, false, true}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    BatteryFields fields = c.before;
    // The result tells whether a value changed, not whether one was present: 64 over 64 gives
    // false.
    EXPECT_EQ(merge_battery_reading(fields, c.reading), c.changed);
    EXPECT_EQ(fields, c.after);
  }
}

TEST(CollectSelectedSensors, FollowsTheIdsOrderOrFails) {
  const std::vector<ConnectedMotionSensor> records = {record("A"), record("B")};
  auto both = collect_selected_sensors({"B", "A"}, records);
  ASSERT_TRUE(both);
  ASSERT_EQ(both->size(), 2u);
  EXPECT_EQ((*both)[0].id, "B");
  EXPECT_EQ((*both)[1].id, "A");
  // One unknown id fails the whole lookup, although "A" is found. The next line shows that ids are
  // matched case by case, so "a" does not find "A".
  EXPECT_EQ(collect_selected_sensors({"A", "C"}, records).error(), "这台设备无法建立动作数据连接");
  EXPECT_EQ(collect_selected_sensors({"a"}, records).error(), "这台设备无法建立动作数据连接");
  EXPECT_TRUE(collect_selected_sensors({}, records)->empty());
}

TEST(StatusOfRecord, ConnectedWithRecordValues) {
  auto r = record("A");
  r.battery.millivolts = 3000;
  auto s = status_of(r);
  EXPECT_TRUE(s.connected);
  EXPECT_EQ(s.device_id, "A");
  EXPECT_EQ(s.battery_percent, std::nullopt);
  EXPECT_EQ(s.battery_millivolts, 3000);
  EXPECT_EQ(s.message, std::nullopt);
}

TEST(CopyOfRecord, SharesTheStopFlag) {
  auto r = record("A");
  auto copy = clone_connected_sensor(r);
  copy.stop->store(true);
  EXPECT_TRUE(r.stop->load());
}

// A replaced record's task used to keep running beside the new one, so every
// tap of that sensor reached the page twice.
TEST(RegisterSensor, ReplacingARecordStopsItsTask) {
  BluetoothMotionRegistry registry;
  auto first = record("A");
  // Keeps the first flag at hand, because the registry entry for "A" points to the second record's
  // flag after the replacement.
  auto first_stop = first.stop;
  register_sensor(registry, first);
  auto second = record("A");
  register_sensor(registry, second);
  EXPECT_TRUE(first_stop->load());
  EXPECT_FALSE(second.stop->load());
  EXPECT_EQ(registry.devices.at("A").stop, second.stop);
}

}  // namespace
}  // namespace bluetooth_motion
