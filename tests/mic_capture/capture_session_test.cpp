/*
 * Starts and stops recordings on the fake backend, in normal and awkward orders, and checks the
 * answer bytes or the error text. A new session replaces the old one only when its start succeeds,
 * so a failed start leaves a running recording untouched. A stop ends the session even when it has
 * nothing to answer with. The tests reach the current stream through last(), and the final one
 * goes through the commands and a responder instead of calling the functions directly.
 */
#include <gtest/gtest.h>

#include "capture_result.hpp"
#include "fakes/fake_audio_backend.hpp"
#include "mic_capture/capture_callbacks.hpp"
#include "mic_capture/commands.hpp"
#include "mic_capture/start_capture.hpp"
#include "mic_capture/stop_capture.hpp"

namespace {

using audio_device::SampleFormat;

class CaptureSession : public ::testing::Test {
 protected:
  // Declared before `state`, which is initialised from it; members are built in this order, so
  // swapping them would pass on a pointer not yet set.
  std::shared_ptr<fakes::FakeAudioBackend> backend = std::make_shared<fakes::FakeAudioBackend>();
  mic_capture::MicCaptureState state{backend};

  shell::Result<shell::Bytes> stop() { return mic_capture::stop_mic_capture(state, false, {}); }
};

TEST_F(CaptureSession, StopWithoutARecordingAnswersNotRecording) {
  auto answer = stop();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "not recording");
}

TEST_F(CaptureSession, StoppingTwiceEndsTheRecordingOnce) {
  ASSERT_TRUE(mic_capture::start_mic_capture(state));
  backend->last()->deliver(std::vector<float>{0.5f, 0.25f});
  auto first = stop();
  ASSERT_TRUE(first) << first.error();
  // Two eight-byte doubles, then four bytes for each of the two samples: 24 in all.
  EXPECT_EQ(first->size(), 16u + 4 * 2);
  EXPECT_TRUE(backend->last()->released);
  auto second = stop();
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "not recording");
}

TEST_F(CaptureSession, StopBeforeAnyPacketAnswersNomicAndEndsTheSession) {
  ASSERT_TRUE(mic_capture::start_mic_capture(state));
  auto answer = stop();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "nomic");
  // The first stop answered with an error but still ended the session.
  EXPECT_EQ(stop().error(), "not recording");
}

TEST_F(CaptureSession, ASecondStartReplacesTheFirstWithAnEmptyRecording) {
  ASSERT_TRUE(mic_capture::start_mic_capture(state));
  // Kept by hand, because last() points to the new stream after the second start.
  auto old_stream = backend->last();
  old_stream->deliver(std::vector<float>{1, 2, 3});
  ASSERT_TRUE(mic_capture::start_mic_capture(state));
  EXPECT_TRUE(old_stream->released);
  backend->last()->deliver(std::vector<float>{9});
  auto answer = stop();
  ASSERT_TRUE(answer);
  EXPECT_EQ(CaptureResult::parse(*answer).samples, std::vector<float>{9});
}

TEST_F(CaptureSession, AFailedStartLeavesTheRunningRecordingAlone) {
  ASSERT_TRUE(mic_capture::start_mic_capture(state));
  auto running = backend->last();
  running->deliver(std::vector<float>{0.5f});

  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string error;
  };
  // Each row breaks one step on the way to a playing stream, in the order the steps run: finding
  // the device, reading its config, accepting the sample format, building the stream and playing
  // it.
  const Case cases[] = {
      {"no device", [&] { backend->has_device = false; }, "nomic"},
      {"config fails", [&] { backend->config = shell::fail("device gone"); }, "device gone"},
      {"I8",
       [&] {
         backend->config = audio_device::InputConfig{1, 48000, SampleFormat::I8};
       },
       "unsupported sample format I8"},
      {"I64",
       [&] {
         backend->config = audio_device::InputConfig{1, 48000, SampleFormat::I64};
       },
       "unsupported sample format I64"},
      {"U8",
       [&] {
         backend->config = audio_device::InputConfig{1, 48000, SampleFormat::U8};
       },
       "unsupported sample format U8"},
      {"U32",
       [&] {
         backend->config = audio_device::InputConfig{1, 48000, SampleFormat::U32};
       },
       "unsupported sample format U32"},
      {"U64",
       [&] {
         backend->config = audio_device::InputConfig{1, 48000, SampleFormat::U64};
       },
       "unsupported sample format U64"},
      {"F64",
       [&] {
         backend->config = audio_device::InputConfig{1, 48000, SampleFormat::F64};
       },
       "unsupported sample format F64"},
      {"build fails", [&] { backend->build_error = "config refused"; }, "config refused"},
      {"play fails", [&] { backend->play_error = "device unplugged"; }, "device unplugged"},
  };
  for (const auto& c : cases) {
    *backend = fakes::FakeAudioBackend{};
    // The fresh fake assigned above clears the last row's faults but also empties the stream list,
    // so the running stream is put back to make last() meaningful. The state still points to the
    // same backend object.
    backend->streams.push_back(running);
    c.arrange();
    auto started = mic_capture::start_mic_capture(state);
    ASSERT_FALSE(started) << c.name;
    EXPECT_EQ(started.error(), c.error) << c.name;
    EXPECT_FALSE(running->released) << c.name;
    // Only the play row records a new stream; the other rows fail earlier and leave last() at the
    // running one.
    if (backend->last() != running) {
      EXPECT_TRUE(backend->last()->released) << c.name;  // a built stream that failed to play is let go
    }
  }
  // The first recording still takes packets, so the answer joins the sample from before the
  // failures with this one.
  running->deliver(std::vector<float>{0.75f});
  auto answer = stop();
  ASSERT_TRUE(answer);
  EXPECT_EQ(CaptureResult::parse(*answer).samples, (std::vector<float>{0.5f, 0.75f}));
}

TEST_F(CaptureSession, TheSampleRateComesFromTheDevice) {
  backend->config = audio_device::InputConfig{2, 44100, SampleFormat::I16};
  ASSERT_TRUE(mic_capture::start_mic_capture(state));
  EXPECT_EQ(backend->last()->config.channels, 2);
  EXPECT_EQ(backend->last()->config.format, SampleFormat::I16);
  // An empty packet is enough for a successful stop. It adds a start estimate but no samples, so
  // the answer is the bare 16-byte head and not "nomic".
  backend->last()->deliver(std::vector<std::int16_t>{});
  auto answer = stop();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->size(), 16u);
  EXPECT_EQ(CaptureResult::parse(*answer).sample_rate, 44100.0);
}

TEST_F(CaptureSession, TheAnswerCarriesTheMedianStart) {
  ASSERT_TRUE(mic_capture::start_mic_capture(state));
  // Packets go straight into the session's buffer because the stream's callback has no parameter
  // for the current time, which this test needs to choose.
  auto buffer = state.session->buffer;
  // Packets whose clocks disagree; the median wins.
  for (double now : {1010.0, 1040.0, 1020.0, 1030.0}) {
    // The null pointer is never read because the count is zero. With no delay and no samples held,
    // each estimate equals `now`.
    mic_capture::record_packet(*buffer, 1, static_cast<const float*>(nullptr), 0, 0, now);
  }
  auto answer = stop();
  ASSERT_TRUE(answer);
  // Sorted, the estimates are 1010, 1020, 1030 and 1040. An even count takes the upper of the two
  // middle values, so 1030 and not the average, 1025.
  EXPECT_EQ(CaptureResult::parse(*answer).start_ms, 1030.0);
}

TEST_F(CaptureSession, CommandsAnswerThroughTheResponder) {
  std::vector<shell::Reply> replies;
  shell::Invoke invoke;
  invoke.app.states = std::make_shared<shell::StateRegistry>();
  // Separate from the fixture's state but on the same backend, so last() still finds the stream
  // that the command starts.
  auto managed = std::make_shared<mic_capture::MicCaptureState>(backend);
  invoke.app.states->manage(managed);
  auto call = [&](const std::string& name, shell::json body) {
    invoke.name = name;
    invoke.body = std::move(body);
    invoke.responder = shell::Responder([&](shell::Reply r) { replies.push_back(std::move(r)); });
    if (name == "start_mic_capture") mic_capture::start_mic_capture_command(invoke);
    if (name == "stop_mic_capture") mic_capture::stop_mic_capture_command(invoke);
    invoke.responder = {};
    // Relies on the command answering before it returns; otherwise this would be the previous
    // reply, or undefined for the first call.
    return replies.back();
  };

  EXPECT_EQ(std::get<shell::json>(call("start_mic_capture", shell::json::object())), nullptr);
  backend->last()->deliver(std::vector<float>{0.5f});

  // A string for `debug` is refused before the recording is touched, while null and a missing key
  // are accepted by the later calls.
  auto refused = call("stop_mic_capture", {{"debug", "yes"}});
  ASSERT_TRUE(std::holds_alternative<shell::ErrorText>(refused));
  EXPECT_TRUE(std::get<shell::ErrorText>(refused).text.starts_with(
      "invalid args `debug` for command `stop_mic_capture`"))
      << std::get<shell::ErrorText>(refused).text;
  EXPECT_TRUE(managed->session.has_value());  // still recording

  auto bytes = call("stop_mic_capture", {{"debug", nullptr}});
  ASSERT_TRUE(std::holds_alternative<shell::Bytes>(bytes));
  EXPECT_EQ(CaptureResult::parse(std::get<shell::Bytes>(bytes)).samples, std::vector<float>{0.5f});

  auto none = call("stop_mic_capture", shell::json::object());
  EXPECT_EQ(std::get<shell::ErrorText>(none).text, "not recording");
}

}  // namespace
