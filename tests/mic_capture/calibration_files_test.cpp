/*
 * Checks the two calibration files, a WAV of the last recording and a JSON text, mostly by writing
 * them into a temporary folder and reading the bytes back. The WAV is tested as a plain byte
 * builder and through start, deliver and stop on the fake backend; the text is tested through its
 * function and its command. A failed WAV write must leave the stop answer intact, while a failed
 * text write must come back as an error.
 */
#include "mic_capture/calibration_files.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "capture_result.hpp"
#include "fakes/fake_audio_backend.hpp"
#include "mic_capture/start_capture.hpp"
#include "mic_capture/stop_capture.hpp"
#include "file_helpers.hpp"

namespace {

std::string text_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  // Nothing here checks bounds, so the bytes must reach at least to offset + 4; the header test
  // asserts the full size before it calls this.
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + 4));
}

TEST(CalibrationWav, HeaderDescribesMonoFloatSamples) {
  struct Case {
    std::size_t samples;
    double rate;
    std::uint32_t rate_field;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The rate field is the rate rounded to a whole number and held within 32 bits: 44100.49 gives
  // 44100, 44100.5 gives 44101, -1 and NaN give 0, and 5e9 and infinity give 4294967295.
  const Case cases[] = {
      {0, 48000.0, 48000},  {48000, 48000.0, 48000}, {3, 47999.5, 48000},
      {3, 44100.49, 44100}, {3, 44100.5, 44101},     {3, -1.0, 0},
      {3, std::nan(""), 0}, {3, 5e9, 4294967295u},   {3, inf, 4294967295u},
  };
  for (const auto& c : cases) {
    const std::vector<float> samples(c.samples, 0.25f);
    const auto wav = mic_capture::calibration_wav_bytes(samples, c.rate);
    ASSERT_EQ(wav.size(), 44 + 4 * c.samples) << c.rate;
    EXPECT_EQ(text_at(wav, 0), "RIFF");
    // The RIFF size leaves out the tag and the size field themselves: 44 + 4n - 8 = 36 + 4n, so
    // 48000 samples give 192036.
    EXPECT_EQ(read_le<std::uint32_t>(wav, 4), 36 + 4 * c.samples);
    EXPECT_EQ(text_at(wav, 8), "WAVE");
    EXPECT_EQ(text_at(wav, 12), "fmt ");
    EXPECT_EQ(read_le<std::uint32_t>(wav, 16), 16u);
    // Format tag 3 means IEEE float; the next field is the channel count.
    EXPECT_EQ(read_le<std::uint16_t>(wav, 20), 3u);
    EXPECT_EQ(read_le<std::uint16_t>(wav, 22), 1u);
    EXPECT_EQ(read_le<std::uint32_t>(wav, 24), c.rate_field) << c.rate;
    // Four bytes per sample times the rate field, held at the 32-bit maximum. For 4294967295 the
    // product no longer fits, and a wrapped value would be wrong.
    const auto byte_rate = std::min<std::uint64_t>(4ull * c.rate_field, 0xFFFFFFFFull);
    EXPECT_EQ(read_le<std::uint32_t>(wav, 28), byte_rate) << c.rate;
    EXPECT_EQ(read_le<std::uint16_t>(wav, 32), 4u);
    EXPECT_EQ(read_le<std::uint16_t>(wav, 34), 32u);
    EXPECT_EQ(text_at(wav, 36), "data");
    EXPECT_EQ(read_le<std::uint32_t>(wav, 40), 4 * c.samples);
  }
}

TEST(CalibrationWav, StopWithDebugKeepsTheRecordingBitForBit) {
  TempDir tmp;
  const auto log_dir = tmp.path() / "data" / "logs";
  auto backend = std::make_shared<fakes::FakeAudioBackend>();
  backend->config = audio_device::InputConfig{1, 44100, audio_device::SampleFormat::F32};
  mic_capture::MicCaptureState state(backend);
  // Values beyond full scale, NaN and infinity would show any clamping or clean-up between the
  // packet and the file.
  const std::vector<float> samples{0.5f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                                   -std::numeric_limits<float>::infinity()};

  ASSERT_TRUE(mic_capture::start_mic_capture(state));
  backend->last()->deliver(samples);
  // The folder is given but debug is off, so no file may appear.
  ASSERT_TRUE(mic_capture::stop_mic_capture(state, false, log_dir));
  EXPECT_FALSE(std::filesystem::exists(log_dir / "button-calibration-last.wav"));

  ASSERT_TRUE(mic_capture::start_mic_capture(state));
  backend->last()->deliver(samples);
  auto answer = mic_capture::stop_mic_capture(state, true, log_dir);
  ASSERT_TRUE(answer);
  const auto wav = read_file(log_dir / "button-calibration-last.wav");
  ASSERT_EQ(wav.size(), 44 + 4 * samples.size());
  EXPECT_EQ(read_le<std::uint32_t>(wav, 24), 44100u);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Compared as bit patterns because NaN is not equal to itself.
    EXPECT_EQ(read_le<std::uint32_t>(wav, 44 + 4 * i), std::bit_cast<std::uint32_t>(samples[i])) << i;
  }
  // The answer carries the same samples.
  const auto parsed = CaptureResult::parse(*answer);
  ASSERT_EQ(parsed.samples.size(), samples.size());
  EXPECT_EQ(std::bit_cast<std::uint32_t>(parsed.samples[2]), std::bit_cast<std::uint32_t>(samples[2]));
}

TEST(CalibrationWav, AnUnwritableLogFolderDoesNotChangeTheAnswer) {
  TempDir tmp;
  // A plain file stands where a parent folder is needed, so the log folder can't be created below
  // it.
  write_text(tmp.path() / "file", "x");
  auto backend = std::make_shared<fakes::FakeAudioBackend>();
  mic_capture::MicCaptureState state(backend);
  ASSERT_TRUE(mic_capture::start_mic_capture(state));
  backend->last()->deliver(std::vector<float>{0.5f});
  auto answer = mic_capture::stop_mic_capture(state, true, tmp.path() / "file" / "logs");
  ASSERT_TRUE(answer);
  // Eight bytes of start, eight of rate and one four-byte sample.
  EXPECT_EQ(answer->size(), 20u);
}

TEST(CalibrationDebug, StoresTheTextExactlyAndReplacesTheOldOne) {
  TempDir tmp;
  const auto log_dir = tmp.path() / "logs";
  const auto file = log_dir / "button-calibration-last.json";
  // The texts get shorter from round to round, so bytes left over from an earlier one would show
  // up in the comparison.
  for (const std::string& contents :
       {std::string("{\"a\":[1,2,3],\"text\":\"校准\"}"), std::string("not json"), std::string("")}) {
    ASSERT_TRUE(mic_capture::write_calibration_debug(log_dir, contents));
    const auto bytes = read_file(file);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), contents);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(log_dir), {}), 1);  // no temp file left
}

TEST(CalibrationDebug, ErrorsWithoutALogFolderOrWhenTheWriteFails) {
  TempDir tmp;
  write_text(tmp.path() / "file", "x");
  EXPECT_EQ(mic_capture::write_calibration_debug(tmp.path() / "file" / "logs", "{}").error(), "no log dir");
  EXPECT_EQ(mic_capture::write_calibration_debug({}, "{}").error(), "no log dir");

  // A non-empty folder under the target's name can't be replaced by a file, so here the log folder
  // is usable and only the write fails.
  std::filesystem::create_directories(tmp.path() / "logs" / "button-calibration-last.json" / "x");
  auto blocked = mic_capture::write_calibration_debug(tmp.path() / "logs", "{}");
  ASSERT_FALSE(blocked);
  EXPECT_TRUE(blocked.error().ends_with(")"));
  // The error number depends on the system, so only the text around it is checked.
  EXPECT_NE(blocked.error().find(" (os error "), std::string::npos) << blocked.error();
}

TEST(CalibrationDebug, CommandReadsContentsAndAnswersNull) {
  TempDir tmp;
  std::vector<shell::Reply> replies;
  shell::Invoke invoke;
  invoke.name = "write_calibration_debug";
  invoke.app.log_dir = tmp.path() / "logs";
  auto call = [&](shell::json body) {
    invoke.body = std::move(body);
    invoke.responder = shell::Responder([&](shell::Reply r) { replies.push_back(std::move(r)); });
    mic_capture::write_calibration_debug_command(invoke);
    invoke.responder = {};
    // The command has to answer before it returns, or back() would read an empty vector or the
    // previous call's reply.
    return replies.back();
  };
  EXPECT_EQ(std::get<shell::json>(call({{"contents", "[1]"}})), nullptr);
  EXPECT_TRUE(std::holds_alternative<shell::ErrorText>(call(shell::json::object())));
  EXPECT_TRUE(std::holds_alternative<shell::ErrorText>(call({{"contents", 5}})));
  // Both refused calls left the earlier text in place.
  const auto bytes = read_file(tmp.path() / "logs" / "button-calibration-last.json");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[1]");
}

}  // namespace
