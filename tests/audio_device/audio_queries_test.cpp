/*
 * Checks the audio clock helpers and the opening of the system's microphone settings. The clock
 * tests compare conversions with fixed values and wall time with readings taken around it. The
 * settings tests pass in a launcher that records command lines and starts no real process, so the
 * installed programs and start failures are chosen per case.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "audio_device/audio_clock.hpp"
#include "audio_device/microphone_settings.hpp"

namespace {

// One millisecond is 10'000 ticks, so 15'000'001 ticks give 1500.0001 ms. Negative tick counts
// come out as 0.
TEST(AudioClock, ConvertsHundredNanosecondTicks) {
  const struct {
    std::int64_t ticks;
    double ms;
  } cases[] = {
      {-1, 0.0}, {-10'000'000'000, 0.0}, {0, 0.0}, {1, 0.0001}, {10'000'000, 1000.0}, {15'000'001, 1500.0001},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(audio_device::audio_clock_ms_from_ticks(c.ticks), c.ms) << c.ticks;
}

TEST(AudioClock, FollowsTheSystemWallClock) {
  using namespace std::chrono;
  const double before = duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
  const double now = audio_device::wall_clock_ms();
  const double after = duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
  // Doubles holding milliseconds since the epoch are spaced about 0.00024 apart, so the slack
  // absorbs rounding.
  EXPECT_GE(now, before - 0.001);
  EXPECT_LE(now, after + 0.001);
}

// A program exists when its name is in installed. Attempts go into tried before that check, while
// started receives only the launches that succeeded.
class FakeLauncher : public shell::ProcessLauncher {
 public:
  std::vector<std::string> installed;
  std::string failure;  // a start failure of an installed program
  std::vector<std::vector<std::string>> started, tried;
  shell::Result<void> launch(const std::vector<std::string>& argv) override {
    tried.push_back(argv);
    // The lookup comes before the failure check, so a missing program reports kProgramNotFound
    // even when failure is set.
    if (std::find(installed.begin(), installed.end(), argv.at(0)) == installed.end())
      return shell::fail(std::string(shell::kProgramNotFound));
    if (!failure.empty()) return shell::fail(failure);
    started.push_back(argv);
    return {};
  }
};

TEST(OpenMicrophoneSettings, StartsTheFirstSettingsProgramThatExists) {
  // With both programs installed, gnome-control-center wins; pavucontrol is used when it is the
  // only one. The last row shows that a program which exists but fails to start reports its own
  // error, not "program not found".
  const struct {
    std::vector<std::string> installed;
    std::string failure;
    const char* started;  // program started, or nullptr
    const char* error;
  } cases[] = {
      {{"gnome-control-center", "pavucontrol"}, "", "gnome-control-center", nullptr},
      {{"pavucontrol"}, "", "pavucontrol", nullptr},
      {{}, "", nullptr, "program not found"},
      {{"systemsettings"}, "Permission denied (os error 13)", nullptr, "Permission denied (os error 13)"},
  };
  for (const auto& c : cases) {
    FakeLauncher launcher;
    launcher.installed = c.installed;
    launcher.failure = c.failure;
    auto r = audio_device::open_microphone_settings(launcher);
    if (c.error) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), c.error);
      EXPECT_TRUE(launcher.started.empty());
    } else {
      ASSERT_TRUE(r) << r.error();
      EXPECT_TRUE(r->is_null());
      // Exactly one launch succeeds, so no further program is opened after the first success.
      ASSERT_EQ(launcher.started.size(), 1u);
      EXPECT_EQ(launcher.started[0][0], c.started);
    }
  }
}

TEST(OpenMicrophoneSettings, TwoCallsStartTwoProcesses) {
  FakeLauncher launcher;
  launcher.installed = {"gnome-control-center"};
  EXPECT_TRUE(audio_device::open_microphone_settings(launcher));
  EXPECT_TRUE(audio_device::open_microphone_settings(launcher));
  ASSERT_EQ(launcher.started.size(), 2u);
  // The second call repeats the full command line, including the argument that selects the sound
  // page.
  EXPECT_EQ(launcher.started[1], (std::vector<std::string>{"gnome-control-center", "sound"}));
}

}  // namespace
