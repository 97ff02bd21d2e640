/*
 * Runs the start and stop commands through real invokes and checks both the replies and the events
 * they cause. A harness registers a listener over a fake sound server in the app's state registry,
 * and its two-thread runtime does the listening while the test thread waits on the recorded
 * events. Each test reads the last recorded reply straight after the command returns, so a command
 * has to answer before it returns.
 */
#include "audio_device/output_onset_commands.hpp"

#include <gtest/gtest.h>

#include "audio_device/output_onset_listener.hpp"
#include "fake_output_monitor.hpp"
#include "fakes/recording_event_sink.hpp"
#include "support/reply_recorder.hpp"

namespace {

using fakes::FakeOutputServer;

struct Harness {
  std::shared_ptr<FakeOutputServer> server = std::make_shared<FakeOutputServer>();
  std::shared_ptr<fakes::RecordingEventSink> events = std::make_shared<fakes::RecordingEventSink>();
  shell::AppHandle app;
  test_support::ReplyRecorder replies;

  Harness() {
    app.events = events;
    app.states = std::make_shared<shell::StateRegistry>();
    app.runtime = std::make_shared<shell::Runtime>(2);
    app.states->manage(
        std::make_shared<audio_device::OutputOnsetListener>(fakes::fake_output_monitors(server)));
  }
  // Work on the runtime may still use the fake server and the event sink, so it is stopped and
  // waited for before the members go.
  ~Harness() {
    app.runtime->stop();
    app.runtime->join();
  }

  shell::Reply run(void (*command)(shell::Invoke&), const char* name, const shell::AppHandle& with) {
    auto invoke = replies.request(name, shell::json::object(), with);
    command(invoke);
    return replies.answers().back().reply;
  }
  shell::Reply run(void (*command)(shell::Invoke&), const char* name) { return run(command, name, app); }
};

TEST(OutputOnsetCommands, EmitOutputOnsetWithItsHostTimeAndPeak) {
  Harness h;
  const auto started = h.run(audio_device::start_output_onsets, "start_output_onsets");
  ASSERT_NE(test_support::as_json(started), nullptr);
  EXPECT_TRUE(test_support::as_json(started)->is_null());

  // The expected count comes from the fake server's click list, so changing that list needs no
  // change here.
  const auto clicks = FakeOutputServer::kClicksMs.size();
  ASSERT_TRUE(h.events->wait_for("output-onset", clicks, std::chrono::seconds(60)));
  const auto stopped = h.run(audio_device::stop_output_onsets, "stop_output_onsets");
  ASSERT_NE(test_support::as_json(stopped), nullptr);
  EXPECT_TRUE(test_support::as_json(stopped)->is_null());

  const auto onsets = h.events->named("output-onset");
  // Compared after the stop and for equality, because wait_for alone would let surplus onsets
  // through.
  ASSERT_EQ(onsets.size(), clicks);
  for (std::size_t k = 0; k < clicks; ++k) {
    const auto& payload = onsets[k].payload;
    // Exactly hostMs, peak, threshold and softer; a field added to the payload fails here.
    ASSERT_EQ(payload.size(), 4u) << payload.dump();
    EXPECT_NEAR(payload.at("hostMs").get<double>(),
                FakeOutputServer::kRecordingStartMs + FakeOutputServer::kClicksMs[k], 0.2)
        << k;
    EXPECT_NEAR(payload.at("peak").get<double>(), 0.3, 0.05) << k;
    // the quietest threshold a sound passes over silence
    EXPECT_NEAR(payload.at("threshold").get<double>(), audio_device::OnsetSettings{}.min_threshold, 1e-6) << k;
    // clicks of one loudness: none is a softer layer
    EXPECT_FALSE(payload.at("softer").get<bool>()) << k;
  }
}

TEST(OutputOnsetCommands, StoppingWhatNeverStartedAnswersNull) {
  Harness h;
  const auto stopped = h.run(audio_device::stop_output_onsets, "stop_output_onsets");
  ASSERT_NE(test_support::as_json(stopped), nullptr);
  EXPECT_TRUE(test_support::as_json(stopped)->is_null());
}

TEST(OutputOnsetCommands, RefuseToStartWithoutARuntime) {
  Harness h;
  // The runtime is removed from a copy of the handle, since the harness destructor still calls
  // stop and join through its own.
  auto app = h.app;
  app.runtime = nullptr;
  const auto answer = h.run(audio_device::start_output_onsets, "start_output_onsets", app);
  const auto* error = test_support::as_error(answer);
  ASSERT_NE(error, nullptr);
  EXPECT_NE(error->find("start_output_onsets"), std::string::npos);
}

}  // namespace
