#include "audio_device/portaudio_backend.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <thread>

#include "audio_device/has_audio_input.hpp"
#include "audio_device/audio_clock.hpp"
#include "mic_capture/start_capture.hpp"
#include "mic_capture/stop_capture.hpp"

namespace {

// Whatever this machine has: with no input (a build server) the query says
// false and a capture cannot start; with one, it can.
TEST(PortAudioBackend, TheInputQueryAgreesWithCapture) {
  auto backend = audio_device::default_audio_backend();
  const bool has_input = audio_device::has_audio_input(*backend);
  mic_capture::MicCaptureState state(backend);
  auto started = mic_capture::start_mic_capture(state);
  if (!has_input) {
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "nomic");
  } else {
    EXPECT_NE(started ? std::string() : started.error(), "nomic");
  }
}

// A real capture through PortAudio and ALSA, whose default device this test
// points at ALSA's null plugin (silence, delivered as fast as it is read).
// Runs in its own process under ctest, so the changed HOME stays here.
TEST(PortAudioBackend, CapturesFromTheDefaultDevice) {
  const auto home = std::filesystem::temp_directory_path() / ("tempovia-alsa-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  std::ofstream(home / ".asoundrc") << "pcm.!default {\n  type null\n}\n";
  ::setenv("HOME", home.c_str(), 1);

  auto backend = audio_device::default_audio_backend();
  if (!audio_device::has_audio_input(*backend)) GTEST_SKIP() << "ALSA's null device is not available here";

  mic_capture::MicCaptureState state(backend);
  const double before = audio_device::wall_clock_ms();
  auto started = mic_capture::start_mic_capture(state);
  ASSERT_TRUE(started) << started.error();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  auto bytes = mic_capture::stop_mic_capture(state, true, home / "logs");
  ASSERT_TRUE(bytes) << bytes.error();
  ASSERT_GE(bytes->size(), 16u);
  EXPECT_EQ((bytes->size() - 16) % 4, 0u);
  EXPECT_GT(bytes->size(), 16u);

  double start_ms = 0, rate = 0;
  std::memcpy(&start_ms, bytes->data(), 8);
  std::memcpy(&rate, bytes->data() + 8, 8);
  EXPECT_GT(rate, 0);
  EXPECT_TRUE(std::isfinite(start_ms));
  EXPECT_LE(start_ms, audio_device::wall_clock_ms());
  EXPECT_GT(start_ms, before - 24 * 3600 * 1000.0);
  EXPECT_EQ(std::filesystem::file_size(home / "logs" / "button-calibration-last.wav"), bytes->size() + 28);
  std::filesystem::remove_all(home);
}

TEST(WallClock, ReadsMillisecondsSinceTheEpoch) {
  const double before =
      std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
  const double now = audio_device::wall_clock_ms();
  EXPECT_GE(now, before - 1);
  EXPECT_LT(now - before, 1000);
}

}  // namespace
