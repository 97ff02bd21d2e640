/*
 * Runs read_motion_device_lines against a scripted port and against a real pseudo-terminal, and
 * checks the events it emits and the flags it shares with its owner. The scripted runs happen on
 * the test's own thread and end when a read fails or stop is seen; the terminal runs use a second
 * thread that must be joined before the final checks. Taps come first, then one disconnect status,
 * then the closing of the port, all recorded in one sink.
 */
#include "motion_device/reader.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <thread>

#include "fakes/recording_event_sink.hpp"
#include "motion_device/tty_port.hpp"
#include "pty_pair.hpp"
#include "shell/monotonic_clock.hpp"
#include "tap_stamp.hpp"

namespace {

using motion_device::ReadOutcome;

// A port that plays a script of reads, then fails. Its closing is logged
// into the same sink so the order against the final status can be checked.
class ScriptedPort : public motion_device::SerialPort {
 public:
  // One answer to a read call. raise_stop sets the shared stop flag during that call, as if the
  // owner asked for the end while the reader was waiting.
  struct Step {
    ReadOutcome::Kind kind;
    std::string bytes;
    bool raise_stop = false;
  };
  ScriptedPort(std::deque<Step> steps, std::shared_ptr<std::atomic<bool>> stop,
               fakes::RecordingEventSink& log)
      : steps_(std::move(steps)), stop_(std::move(stop)), log_(log) {}
  // The reader owns the port, so this event marks when it lets go of it. The sink must outlive the
  // port.
  ~ScriptedPort() override { log_.emit("port-closed", nullptr); }

  ReadOutcome read(std::span<std::uint8_t> buffer) override {
    returned_at->push_back(shell::monotonic_clock_ms());  // the previous read's bytes are handled by now
    // An exhausted script fails, so a run ends even if its steps contain no failure.
    if (steps_.empty()) return {ReadOutcome::Kind::Failed, 0};
    Step step = std::move(steps_.front());
    steps_.pop_front();
    if (step.raise_stop) stop_->store(true);
    // A step's bytes must fit into the buffer the reader passes, as the copy goes by the step's
    // size.
    std::memcpy(buffer.data(), step.bytes.data(), step.bytes.size());
    // Overwrites the entry time from above with the hand-over time. Only the read that finds the
    // script empty keeps its entry time.
    returned_at->back() = shell::monotonic_clock_ms();
    return {step.kind, step.bytes.size()};
  }

  // Host clock when each read handed its bytes over.
  std::shared_ptr<std::vector<double>> returned_at = std::make_shared<std::vector<double>>();

 private:
  std::deque<Step> steps_;
  std::shared_ptr<std::atomic<bool>> stop_;
  fakes::RecordingEventSink& log_;
};

struct ReaderRun {
  std::shared_ptr<fakes::RecordingEventSink> sink = std::make_shared<fakes::RecordingEventSink>();
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

  std::shared_ptr<std::vector<double>> returned_at;

  void play(std::deque<ScriptedPort::Step> steps) {
    auto port = std::make_unique<ScriptedPort>(std::move(steps), stop, *sink);
    // Taken before the port is moved away: the reader destroys the port, but the shared times stay
    // readable.
    returned_at = port->returned_at;
    motion_device::read_motion_device_lines(sink, "COM7", std::move(port), stop, alive);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& e : sink->events()) out.push_back(e.name);
    return out;
  }
};

const char* kTap = "TAP,500,detected_us=900,latency_ms=0.4\r\n";
using K = ReadOutcome::Kind;

TEST(ReadMotionDeviceLines, EmptyReadsAndTimeOutsDoNotEndIt) {
  ReaderRun run;
  run.play({{K::Bytes, ""}, {K::TimedOut, ""}, {K::Bytes, ""}, {K::Bytes, kTap}});
  // The status and the closing come from the fifth read, which finds the script empty.
  EXPECT_EQ(run.names(), (std::vector<std::string>{"motion-tap", "motion-device-status", "port-closed"}));
}

TEST(ReadMotionDeviceLines, FailedReadDropsThePartialLineAndReportsOnce) {
  ReaderRun run;
  // The two pieces joined would be a valid tap, so a reader that flushed its rest on failure would
  // emit one. So would a reader that went on to the newline after the failure.
  run.play(
      {{K::Bytes, "TAP,1,detected_us=2,"}, {K::Bytes, "latency_ms=3"}, {K::Failed, ""}, {K::Bytes, "\n"}});
  EXPECT_FALSE(run.alive->load());
  EXPECT_EQ(run.names(), (std::vector<std::string>{"motion-device-status", "port-closed"}));
  EXPECT_EQ(run.sink->named("motion-device-status")[0].payload.dump(),
            R"({"connected":false,"portName":"COM7","deviceName":"XIAO nRF52840 Sense Plus"})");
}

// The stamp is the host clock of the read that completed the line: after
// that read returned and before the next one started.
TEST(ReadMotionDeviceLines, TapsAreStampedWithTheReadThatCompletedTheirLine) {
  ReaderRun run;
  run.play({{K::Bytes, "TAP,1,detected_us=2,"},
            {K::Bytes, "latency_ms=3\nTAP,4,detected_us=5,latency_ms=6\nTAP,7,"},
            {K::TimedOut, ""},
            {K::Bytes, "detected_us=8,latency_ms=9\n"}});
  auto taps = run.sink->named("motion-tap");
  ASSERT_EQ(taps.size(), 3u);
  const auto& at = *run.returned_at;
  // Four scripted reads and the failing one that ends the run.
  ASSERT_EQ(at.size(), 5u);
  const double first = taps[0].payload["hostTimeMs"].get<double>();
  // Both lines were completed by the second read, so they share exactly one stamp, not two close
  // ones.
  EXPECT_EQ(taps[1].payload["hostTimeMs"].get<double>(), first);
  EXPECT_GE(first, at[1]);
  EXPECT_LE(first, at[2]);
  const double last = taps[2].payload["hostTimeMs"].get<double>();
  // The third tap began in the second read, but its newline came with the fourth, at[3]; at[4] is
  // the start of the failing read.
  EXPECT_GE(last, at[3]);
  EXPECT_LE(last, at[4]);
  EXPECT_TRUE(taps[0].payload.dump().starts_with(
      R"({"peakUs":1,"detectedUs":2,"latencyMs":3.0,"source":"motion","hostTimeMs":)"))
      << taps[0].payload.dump();
}

TEST(ReadMotionDeviceLines, StopSeenAfterTheBytesOfTheWaitingRead) {
  ReaderRun run;
  // Both taps of the first read are delivered although stop is already set, while the tap of the
  // second step is never read.
  run.play({{K::Bytes, std::string(kTap) + kTap, true}, {K::Bytes, kTap}});
  EXPECT_EQ(run.names(),
            (std::vector<std::string>{"motion-tap", "motion-tap", "motion-device-status", "port-closed"}));
}

TEST(ReadMotionDeviceLines, AliveIsClearedBeforeTheFinalStatus) {
  ReaderRun run;
  // Starts as true so that the test also fails if no status is emitted.
  bool alive_at_status = true;
  run.sink->on_emit = [&](const std::string& name) {
    if (name == "motion-device-status") alive_at_status = run.alive->load();
  };
  run.play({});
  EXPECT_FALSE(alive_at_status);
}

TEST(ReadMotionDeviceLines, ReadsTapsFromARealTerminal) {
  PtyPair pty;
  auto port = motion_device::open_tty_port(pty.name());
  ASSERT_TRUE(port) << port.error();
  ReaderRun run;
  // The thread takes over the port, while sink, stop and alive stay shared with the run.
  std::thread reader(motion_device::read_motion_device_lines, run.sink, pty.name(), std::move(*port),
                     run.stop, run.alive);
  // Taken before the first write and again after the third tap arrived, so the two times enclose
  // each stamp.
  const double written = shell::monotonic_clock_ms();
  pty.write("TAP,1,detected_us=2,latency_ms=3\nnoise\nTAP,4,detected_us=5,lat");
  pty.write("ency_ms=6,source=punch\r\n");
  // Neither the invalid UTF-8 nor the long line gives a tap. With a cap of 1024, the 3000 x's lose
  // 1025 bytes twice and leave a line of 950.
  pty.write("\xFF\xFE garbage \n" + std::string(3000, 'x') + "\nTAP,7,detected_us=8,latency_ms=nan\n");
  ASSERT_TRUE(run.sink->wait_for("motion-tap", 3));
  const double delivered = shell::monotonic_clock_ms();
  std::this_thread::sleep_for(std::chrono::milliseconds(250));  // silence is no error
  EXPECT_TRUE(run.alive->load());
  run.stop->store(true);
  // After the join no further event can arrive, so the counts below are final.
  reader.join();
  auto taps = run.sink->named("motion-tap");
  ASSERT_EQ(taps.size(), 3u);
  EXPECT_EQ(unstamped(taps[0].payload, written, delivered),
            R"({"peakUs":1,"detectedUs":2,"latencyMs":3.0,"source":"motion"})");
  EXPECT_EQ(unstamped(taps[1].payload, written, delivered),
            R"({"peakUs":4,"detectedUs":5,"latencyMs":6.0,"source":"punch"})");
  EXPECT_EQ(unstamped(taps[2].payload, written, delivered),
            R"({"peakUs":7,"detectedUs":8,"latencyMs":null,"source":"motion"})");
  EXPECT_EQ(run.sink->named("motion-device-status").size(), 1u);
  EXPECT_FALSE(run.alive->load());
}

TEST(ReadMotionDeviceLines, EndsWhenTheOtherEndGoesAway) {
  PtyPair pty;
  auto port = motion_device::open_tty_port(pty.name());
  ASSERT_TRUE(port) << port.error();
  ReaderRun run;
  std::thread reader(motion_device::read_motion_device_lines, run.sink, pty.name(), std::move(*port),
                     run.stop, run.alive);
  pty.write(kTap);
  ASSERT_TRUE(run.sink->wait_for("motion-tap", 1));
  pty.close_master();
  ASSERT_TRUE(run.sink->wait_for("motion-device-status", 1));
  reader.join();
  EXPECT_FALSE(run.alive->load());
  // Nobody asked for the end; the reader left because its port failed.
  EXPECT_FALSE(run.stop->load());
}

}  // namespace
