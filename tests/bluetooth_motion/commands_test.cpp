/*
 * Checks the command coroutines against in-memory fakes, then the same commands through the
 * bridge's entry functions. The earlier tests run a coroutine body through the harness and look at
 * its JSON or error text, the fake sensors' logs and the registry. The bridge tests build an
 * Invoke, run it on a real runtime and record the reply in the same sink as the events, so one
 * timeline shows their order. Most answers are compared as dumps, which makes key order part of
 * the contract.
 */
#include "bluetooth_motion/commands.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>

#include "bluetooth_motion/sensor_fixture.hpp"

namespace bluetooth_motion {
namespace {

using namespace std::chrono_literals;
using testing::Harness;
using testing::kSensorA;
using testing::kSensorB;

// The status when nothing is selected. Releasing the sensors sends this same text both as the
// event and as the answer.
const char* kNullStatus =
    R"({"connected":false,"deviceId":null,"deviceName":null,"batteryPercent":null,"batteryMillivolts":null,"batteryCharging":null,"externalPower":null,"message":null})";

TEST(ScanCommand, AnswersEntriesOrAnEmptyArray) {
  Harness h;
  // Finding nothing is a success with an empty array, not an error.
  EXPECT_EQ(h.run(scan_devices_body(h.state))->dump(), "[]");
  h.add_sensor(1, "CV Sensor 01");
  EXPECT_EQ(
      h.run(scan_devices_body(h.state))->dump(),
      R"([{"id":"C4:5E:12:00:00:01","name":"CV Sensor 01","shortId":"01","batteryPercent":null,)"
      R"("batteryMillivolts":null,"batteryCharging":null,"externalPower":null,"rssi":-60,"connected":false,"selected":false}])");
  h.backend->list.clear();
  // The scans above may have left an adapter in the registry, so it is dropped along with the
  // backend's list. Otherwise the next scan could carry on with the old one.
  h.state->with_registry([](BluetoothMotionRegistry& r) { r.adapter.reset(); });
  EXPECT_EQ(h.run(scan_devices_body(h.state)).error(), "电脑没有可用的蓝牙适配器");
  EXPECT_TRUE(h.sink->timeline().empty());
}

// The single-device command answers a plain object, where the pair command answers an array.
TEST(SelectDeviceCommand, AnswersOneStatusAfterItsEvent) {
  Harness h;
  h.add_sensor(1, "CV Sensor 01");
  auto answer = h.run(select_device_body(h.app, h.state, kSensorA));
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->is_object());
  EXPECT_EQ(
      answer->dump(),
      R"({"connected":true,"deviceId":"C4:5E:12:00:00:01","deviceName":"CV Sensor 01","batteryPercent":null,)"
      R"("batteryMillivolts":null,"batteryCharging":null,"externalPower":null,"message":null})");
  // Comparing the whole vector also proves that exactly one status event was sent.
  EXPECT_EQ(h.sink->payloads(kStatusEvent), std::vector<shell::json>{*answer});
}

TEST(SelectDeviceCommand, ErrorTexts) {
  struct Case {
    std::string id;
    std::string text;
    // How many scans may have started by the time the error comes back. An empty id is refused at
    // once with 0, while an id with a stray space is not trimmed, costs 1 scan and then matches no
    // sensor.
    int scans;
  };
  const Case cases[] = {
      {"", "请先选择腕部传感器", 0},
      {" C4:5E:12:00:00:01", "没有找到这台腕部传感器，请确认开关已打开", 1},
      {"C4:5E:12:00:00:01 ", "没有找到这台腕部传感器，请确认开关已打开", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // A new harness for each case makes the scan counter start from zero.
    Harness h;
    h.add_sensor(1, "CV Sensor 01");
    EXPECT_EQ(h.run(select_device_body(h.app, h.state, c.id)).error(), c.text);
    EXPECT_EQ(h.adapter->starts, c.scans);
    EXPECT_TRUE(h.sink->timeline().empty());
  }
}

// The check looks only at the list itself: exactly two ids, neither empty, not the same string. It
// does not ask whether the sensors exist.
TEST(SelectDevicesCommand, PairCheck) {
  struct Case {
    const char* label;
    std::vector<std::string> ids;
    bool passes;
  };
  const Case cases[] = {
      {"none", {}, false},
      {"one", {kSensorA}, false},
      {"three", {kSensorA, kSensorB, "X"}, false},
      {"same", {kSensorA, kSensorA}, false},
      {"two_empty", {"", ""}, false},
      // Once let through, the flow dropped the empty id and selected one sensor.
      {"empty_left", {"", kSensorA}, false},
      {"empty_right", {kSensorB, ""}, false},
      {"case_differs", {kSensorA, "c4:5e:12:00:00:01"}, true},
      {"pair", {kSensorB, kSensorA}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Harness h;
    h.add_sensor(1, "CV Sensor 01");
    h.add_sensor(2, "CV Sensor 02");
    auto answer = h.run(select_devices_body(h.app, h.state, c.ids));
    if (!c.passes) {
      EXPECT_EQ(answer.error(), kPairText);
      // A refused pair must not have started a scan.
      EXPECT_EQ(h.adapter->starts, 0);
      continue;
    }
    EXPECT_EQ(h.adapter->starts, 1);
    // The two spellings differ as strings, so the pair check lets them through. Lookup is
    // case-sensitive too, so the lower-case id fails after the scan with the "not found" text.
    if (std::string(c.label) == "case_differs") {
      EXPECT_EQ(answer.error(), "没有找到这台腕部传感器，请确认开关已打开");
      continue;
    }
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->size(), 2u);
    EXPECT_EQ((*answer)[0]["deviceId"], kSensorB);
    EXPECT_EQ((*answer)[1]["deviceId"], kSensorA);
    // Only the first of the pair is announced. For {kSensorB, kSensorA} the one event carries B's
    // status, although the answer holds both.
    EXPECT_EQ(h.sink->payloads(kStatusEvent), std::vector<shell::json>{(*answer)[0]});
  }
}

class StatusCommand : public testing::SelectedSensors {};

// The steps share one state and build on each other, so their order matters.
TEST_F(StatusCommand, Cases) {
  EXPECT_EQ(
      h.run(status_body(h.state))->dump(),
      R"({"connected":true,"deviceId":"C4:5E:12:00:00:01","deviceName":"CV Sensor 01","batteryPercent":80,)"
      R"("batteryMillivolts":3000,"batteryCharging":false,"externalPower":false,"message":null})");
  // A failing connection query counts as not connected and does not turn into a command error.
  a->is_connected_error = "gone";
  EXPECT_EQ((*h.run(status_body(h.state)))["connected"], false);
  a->is_connected_error.reset();
  // A link that is simply down keeps the sensor's id in the status and adds no message, unlike the
  // unknown id further on.
  a->connected = false;
  auto down = *h.run(status_body(h.state));
  EXPECT_EQ(down["connected"], false);
  EXPECT_EQ(down["deviceId"], kSensorA);
  EXPECT_EQ(down["message"], nullptr);

  h.state->with_registry([](BluetoothMotionRegistry& r) {
    // The first id has no record under this spelling. The status reports it as unavailable and
    // does not fall back to sensor B, which is still known.
    r.selected_ids = {"c4:5e:12:00:00:01", kSensorB};
  });
  auto unavailable = *h.run(status_body(h.state));
  EXPECT_EQ(unavailable["deviceId"], nullptr);
  EXPECT_EQ(unavailable["message"], kSelectedUnavailableText);

  h.state->with_registry([](BluetoothMotionRegistry& r) { r.selected_ids.clear(); });
  EXPECT_EQ(h.run(status_body(h.state))->dump(), kNullStatus);
  // Asking for the status, whatever it finds, sends no event.
  EXPECT_TRUE(h.sink->timeline().empty());
}

class DisconnectCommand : public testing::SelectedSensors {};

TEST_F(DisconnectCommand, ReleasesEverySensorAndKeepsThemConnected) {
  // Clears what the selection logged, so the comparisons below see only the release.
  a->clear_log();
  b->clear_log();
  // Keeps a copy of the stop flag, because the release sets the registry's pointer to null. The
  // copy then shows that the flag was raised and not merely dropped.
  auto monitor = h.state->with_registry([](BluetoothMotionRegistry& r) { return r.monitor_stop; });
  auto answer = h.run(disconnect_devices_body(h.app, h.state));
  EXPECT_EQ(answer->dump(), kNullStatus);
  EXPECT_EQ(h.sink->timeline(),
            std::vector<std::string>{std::string("bluetooth-motion-status ") + kNullStatus});
  // The 00 write comes before the unsubscribe. Neither log has a disconnect entry, which is how
  // the test knows the links stay up.
  EXPECT_EQ(a->log(), (std::vector<std::string>{"write 8a7e1002 00", "unsubscribe 8a7e1001"}));
  EXPECT_EQ(b->log(), (std::vector<std::string>{"write 8a7e1002 00"}));
  EXPECT_TRUE(monitor->load());
  h.state->with_registry([](BluetoothMotionRegistry& r) {
    EXPECT_TRUE(r.selected_ids.empty());
    EXPECT_EQ(r.monitor_stop, nullptr);
    // The records stay in the registry, and only their selected marks are cleared.
    EXPECT_EQ(r.devices.size(), 2u);
    for (auto& [id, rec] : r.devices) EXPECT_FALSE(rec.selected);
  });
  EXPECT_EQ(h.run(status_body(h.state))->dump(), kNullStatus);

  // A second release still writes 00 to a, although nothing is selected any more. When that write
  // fails, the command gives the same answer as before.
  a->clear_log();
  a->write_error = "out of reach";
  EXPECT_EQ(h.run(disconnect_devices_body(h.app, h.state))->dump(), kNullStatus);
  EXPECT_EQ(a->log(), std::vector<std::string>{"write 8a7e1002 00"});
}

// The event goes out even with nothing to release, so listeners hear the empty status in this case
// too.
TEST(DisconnectCommandAlone, WithoutSensorsStillAnswersAndEmits) {
  Harness h;
  EXPECT_EQ(h.run(disconnect_devices_body(h.app, h.state))->dump(), kNullStatus);
  EXPECT_EQ(h.sink->payloads(kStatusEvent).size(), 1u);
}

// Through the bridge's entries, on the real async runtime.
class BridgeEntries : public ::testing::Test {
 protected:
  // Sets up what the harness would otherwise provide, but with a real runtime. The entries find
  // the motion state through the app's state registry, so it has to be registered there before
  // call() copies app into an Invoke.
  BridgeEntries() {
    world = std::make_shared<testing::FakeWorld>(clock);
    backend = std::make_shared<testing::FakeBackend>(world);
    adapter = std::make_shared<testing::FakeAdapter>(world);
    backend->list = {adapter};
    adapter->list.push_back(testing::make_wrist_sensor(world, {.address = testing::address_of(1),
                                                               .name = "CV Sensor 01",
                                                               .advertise_service = true,
                                                               .manufacturer_data = {},
                                                               .rssi = -60}));
    app.events = sink;
    app.runtime = runtime;
    app.states = std::make_shared<shell::StateRegistry>();
    app.states->manage(std::make_shared<BluetoothMotionState>(backend, clock));
  }

  // Detached sensor tasks outlive a test and may still post to the pool from
  // the clock's thread, so the pool is stopped and kept, never destroyed.
  ~BridgeEntries() override {
    runtime->stop();
    static auto* retired = new std::vector<std::shared_ptr<shell::Runtime>>();
    retired->push_back(runtime);
  }

  // Runs one bridge entry and returns the last timeline line, which is its answer. The promise
  // lives on this stack, and that holds up because the function does not return before the
  // responder has fired.
  std::string call(void (*entry)(shell::Invoke&), std::string name, shell::json args) {
    std::promise<void> done;
    shell::Invoke invoke;
    invoke.name = std::move(name);
    invoke.body = std::move(args);
    invoke.app = app;
    // The reply is recorded before the promise is set, so the line is already there when the
    // waiting test thread reads the timeline. Errors get an "error " prefix to tell them from
    // JSON.
    invoke.responder = shell::Responder([this, &done](shell::Reply reply) {
      if (auto* j = std::get_if<shell::json>(&reply)) sink->answer(j->dump());
      if (auto* e = std::get_if<shell::ErrorText>(&reply)) sink->answer("error " + e->text);
      done.set_value();
    });
    entry(invoke);
    // Empties the caller's copy before waiting. The entry must by then have taken whatever its
    // running coroutine needs.
    invoke = {};
    done.get_future().wait();
    return sink->timeline().back();
  }

  std::shared_ptr<Clock> clock = std::make_shared<testing::ScaledClock>(100);
  std::shared_ptr<shell::Runtime> runtime = std::make_shared<shell::Runtime>(2);
  std::shared_ptr<testing::FakeWorld> world;
  std::shared_ptr<testing::FakeBackend> backend;
  std::shared_ptr<testing::FakeAdapter> adapter;
  std::shared_ptr<testing::RecordingSink> sink = std::make_shared<testing::RecordingSink>();
  shell::AppHandle app;
};

// The first two cases fail on a missing key and on a wrong type, before the command sees its
// arguments. The last two are well formed and reach the command's own checks.
TEST_F(BridgeEntries, ArgumentErrorsComeFromTheBridge) {
  struct Case {
    void (*entry)(shell::Invoke&);
    const char* name;
    shell::json args;
    std::string answer;
  };
  const Case cases[] = {
      {select_bluetooth_motion_device, "select_bluetooth_motion_device", shell::json::object(),
       "error command select_bluetooth_motion_device missing required key deviceId"},
      {select_bluetooth_motion_devices,
       "select_bluetooth_motion_devices",
       {{"deviceIds", "x"}},
       "error invalid args `deviceIds` for command `select_bluetooth_motion_devices`: "},
      {select_bluetooth_motion_devices,
       "select_bluetooth_motion_devices",
       {{"deviceIds", {"C4:5E:12:00:00:01", ""}}},
       "error 请分别选择左手和右手的两台设备"},
      {select_bluetooth_motion_device,
       "select_bluetooth_motion_device",
       {{"deviceId", ""}},
       "error 请先选择腕部传感器"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares only the beginning, which leaves the details after the type error's colon open.
    EXPECT_TRUE(call(c.entry, c.name, c.args).starts_with("answer " + c.answer));
  }
  EXPECT_EQ(adapter->starts, 0);
}

TEST_F(BridgeEntries, SelectionEventComesBeforeTheAnswer) {
  call(select_bluetooth_motion_device, "select_bluetooth_motion_device", {{"deviceId", "C4:5E:12:00:00:01"}});
  auto timeline = sink->timeline();
  ASSERT_EQ(timeline.size(), 2u);
  EXPECT_TRUE(timeline[0].starts_with("bluetooth-motion-status {\"connected\":true"));
  // Strips "answer " (7 characters) from one line and "bluetooth-motion-status " (24) from the
  // other, so the two JSON texts can be compared directly.
  EXPECT_EQ(timeline[1].substr(7), timeline[0].substr(24));
  EXPECT_EQ(call(bluetooth_motion_status, "bluetooth_motion_status", shell::json::object()), timeline[1]);
  call(disconnect_bluetooth_motion_devices, "disconnect_bluetooth_motion_devices", shell::json::object());
  // Selecting gave an event and an answer, the status query only an answer, and the release an
  // event and an answer: 2 + 1 + 2 = 5.
  EXPECT_EQ(sink->timeline().size(), 5u);
  EXPECT_EQ(world->calls_under_lock(), std::vector<std::string>{});
}

TEST_F(BridgeEntries, MissingStateIsTheBridgesError) {
  // Swaps in a registry without the motion state. This must happen before call(), which copies app
  // into the Invoke.
  app.states = std::make_shared<shell::StateRegistry>();
  EXPECT_EQ(call(scan_bluetooth_motion_devices, "scan_bluetooth_motion_devices", shell::json::object()),
            "answer error state not managed for field `state` on command `scan_bluetooth_motion_devices`. "
            "You must call `.manage()` before using this command");
}

}  // namespace
}  // namespace bluetooth_motion
