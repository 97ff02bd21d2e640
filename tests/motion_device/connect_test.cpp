/*
 * Connects to motion sensors through pseudo-terminals that play the serial ports. A connect call
 * lists the ports, opens the first sensor and reports it as a status event; from then on a reader
 * in the background turns incoming lines into tap events and a lost port into another status
 * event. Those events arrive from another thread, so the tests wait on the sink before they look
 * at them. Later connect calls either report the held port or replace a dead connection.
 */
#include "motion_device/connect.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "fake_serial_ports.hpp"
#include "fakes/recording_event_sink.hpp"
#include "pty_pair.hpp"
#include "shell/monotonic_clock.hpp"
#include "tap_stamp.hpp"

namespace {

using shell::json;

// The keys are added in the order the answers print them, because many checks compare dump() text,
// where order counts.
json status(bool connected, json port, json device) {
  json out = json::object();
  out["connected"] = connected;
  out["portName"] = std::move(port);
  out["deviceName"] = std::move(device);
  return out;
}

class ConnectMotionDevice : public ::testing::Test {
 protected:
  // Declared before `state`, which is built from it.
  std::shared_ptr<FakeSerialPorts> ports = std::make_shared<FakeSerialPorts>();
  std::shared_ptr<fakes::RecordingEventSink> sink = std::make_shared<fakes::RecordingEventSink>();
  motion_device::MotionDeviceState state{ports};

  shell::Result<json> connect() { return motion_device::connect_motion_device(state, sink); }

  std::vector<json> statuses() const {
    std::vector<json> out;
    for (auto& e : sink->named("motion-device-status")) out.push_back(e.payload);
    return out;
  }

  // Ends a live reader the way the host never does itself, so the test
  // leaves no thread behind.
  void TearDown() override {
    // The flag is only a request, so this polls until the reader reports its end through `alive`,
    // for at most 100 * 20 ms, or about two seconds.
    if (state.connection && state.connection->alive->load()) {
      state.connection->stop->store(true);
      for (int i = 0; i < 100 && state.connection->alive->load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
};

TEST_F(ConnectMotionDevice, OpensTheFirstMatchingPortAndReportsItOnce) {
  PtyPair first, second;
  // The list starts with a port that is not a sensor and ends with a second sensor, so opening by
  // position or opening both would be noticed.
  ports->set_ports({{"/dev/ttyS0", motion_device::SerialPortInfo::Kind::Other, 0, std::nullopt, std::nullopt},
                    sensor_port(first.name(), "Seeed XIAO nRF52840 Sense Plus"),
                    sensor_port(second.name())});

  auto answer = connect();
  ASSERT_TRUE(answer) << answer.error();
  const json opened = status(true, first.name(), "Seeed XIAO nRF52840 Sense Plus");
  EXPECT_EQ(answer->dump(), opened.dump());
  EXPECT_EQ(statuses(), std::vector<json>{opened});

  // While alive, a call only reports the held port, with the board's name.
  auto again = connect();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->dump(), status(true, first.name(), "XIAO nRF52840 Sense Plus").dump());
  EXPECT_EQ(statuses().size(), 1u);
  EXPECT_EQ(ports->opened_names(), std::vector<std::string>{first.name()});
}

TEST_F(ConnectMotionDevice, TapsFromThePortReachThePages) {
  PtyPair pty;
  ports->set_ports({sensor_port(pty.name())});
  ASSERT_TRUE(connect());
  // Read before the line is written, so it can't be later than the tap's arrival; the second
  // reading below closes the interval.
  const double written = shell::monotonic_clock_ms();
  pty.write("TAP,500,detected_us=900,latency_ms=0.4\r\n");
  ASSERT_TRUE(sink->wait_for("motion-tap", 1));
  EXPECT_EQ(unstamped(sink->named("motion-tap")[0].payload, written, shell::monotonic_clock_ms()),
            R"({"peakUs":500,"detectedUs":900,"latencyMs":0.4,"source":"motion"})");
}

TEST_F(ConnectMotionDevice, SilenceKeepsTheConnection) {
  PtyPair pty;
  ports->set_ports({sensor_port(pty.name())});
  ASSERT_TRUE(connect());
  // Nothing is written during this pause. The next call must still find the port held and must not
  // send a second status event.
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  auto answer = connect();
  ASSERT_TRUE(answer);
  EXPECT_TRUE((*answer)["connected"].get<bool>());
  EXPECT_EQ(statuses().size(), 1u);
}

TEST_F(ConnectMotionDevice, ALostSensorIsDroppedAndALaterCallReconnects) {
  auto pty = std::make_unique<PtyPair>();
  const std::string old_name = pty->name();
  ports->set_ports({sensor_port(old_name)});
  ASSERT_TRUE(connect());
  // Kept apart because the connection record is gone by the time this flag is checked.
  auto old_stop = state.connection->stop;

  pty->close_master();  // unplugged
  // The first status event came from connecting, so the second is the loss. It still names the
  // port and device that went away.
  ASSERT_TRUE(sink->wait_for("motion-device-status", 2));
  EXPECT_EQ(statuses()[1], status(false, old_name, "XIAO nRF52840 Sense Plus"));

  // Sensor gone: the dead record is dropped with its stop flag raised.
  ports->set_ports({});
  auto gone = connect();
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->dump(), status(false, nullptr, nullptr).dump());
  EXPECT_TRUE(old_stop->load());
  EXPECT_FALSE(state.connection.has_value());
  // The loss was already reported, so dropping the dead record adds no event.
  EXPECT_EQ(statuses().size(), 2u);

  // Plugged in again.
  PtyPair replugged;
  ports->set_ports({sensor_port(replugged.name())});
  auto back = connect();
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->dump(), status(true, replugged.name(), "XIAO nRF52840 Sense Plus").dump());
  // Opened, lost and opened again.
  EXPECT_EQ(statuses().size(), 3u);
  replugged.write("TAP,1,detected_us=2,latency_ms=3\n");
  EXPECT_TRUE(sink->wait_for("motion-tap", 1));
}

TEST_F(ConnectMotionDevice, TwoQuickCallsMakeOneConnection) {
  PtyPair pty;
  ports->set_ports({sensor_port(pty.name())});
  // Each result is written by one thread and read only after both joins, so no lock is needed.
  shell::Result<json> a, b;
  std::thread ta([&] { a = connect(); });
  std::thread tb([&] { b = connect(); });
  ta.join();
  tb.join();
  ASSERT_TRUE(a && b);
  EXPECT_TRUE((*a)["connected"].get<bool>());
  EXPECT_TRUE((*b)["connected"].get<bool>());
  // Whichever call comes second must find the port already held: one open and one event, though
  // both answers say connected.
  EXPECT_EQ(ports->opened_names().size(), 1u);
  EXPECT_EQ(statuses().size(), 1u);
}

TEST_F(ConnectMotionDevice, AnswersWithoutEventWhenNothingIsOpened) {
  ports->set_ports({});
  auto none = connect();
  ASSERT_TRUE(none);
  EXPECT_EQ(none->dump(), R"({"connected":false,"portName":null,"deviceName":null})");

  // The port is listed as a sensor but its path does not exist, so the failure comes from opening
  // it and the answer ends with the system's own error text.
  ports->set_ports({sensor_port("/dev/nonexistent-usbmodem")});
  auto unopened = connect();
  ASSERT_FALSE(unopened);
  EXPECT_EQ(unopened.error(), "无法打开腕部设备：No such file or directory");
  EXPECT_FALSE(state.connection.has_value());

  // The port list is still filled, so this error can only come from the listing itself.
  ports->list_error = "listing refused";
  auto unlisted = connect();
  ASSERT_FALSE(unlisted);
  EXPECT_EQ(unlisted.error(), "listing refused");

  // Covers all three calls above: neither an empty list nor a failure sends an event.
  EXPECT_TRUE(sink->events().empty());
}

TEST_F(ConnectMotionDevice, APoisonedStateAnswersItsText) {
  // With the flag set, the call answers a fixed text as its error.
  state.poisoned = true;
  auto answer = connect();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "腕部设备连接状态不可用");
}

TEST_F(ConnectMotionDevice, CommandAnswersThroughTheResponder) {
  std::vector<shell::Reply> replies;
  shell::Invoke invoke;
  invoke.name = "connect_motion_device";
  invoke.responder = shell::Responder([&](shell::Reply r) { replies.push_back(std::move(r)); });
  motion_device::connect_motion_device_command(invoke);  // no state registered
  // A missing state is still answered, as an error through the responder.
  ASSERT_EQ(replies.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<shell::ErrorText>(replies[0]));

  invoke.app.states = std::make_shared<shell::StateRegistry>();
  auto managed = std::make_shared<motion_device::MotionDeviceState>(ports);
  invoke.app.states->manage(managed);
  // The second call gets a fresh responder, but both write to the same vector, so its size counts
  // the replies of both calls.
  invoke.responder = shell::Responder([&](shell::Reply r) { replies.push_back(std::move(r)); });
  motion_device::connect_motion_device_command(invoke);
  ASSERT_EQ(replies.size(), 2u);
  // No ports were set on the fake, so this is the normal "not connected" answer and not an error.
  EXPECT_EQ(std::get<json>(replies[1]).dump(), R"({"connected":false,"portName":null,"deviceName":null})");
}

}  // namespace
