/*
 * Checks how two probes, one for a sound server and one for a default device, combine into a
 * single answer, then runs the command form and collects its reply.
 */
#include "audio_device/has_audio_output.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HasAudioOutput, FindsTheSoundServerOrElseADefaultDevice) {
  // A found server settles the answer, so device_asked is 0 in those rows whatever the device
  // probe would say. Without a server, the device is asked exactly once.
  const struct {
    bool server;
    bool device;
    bool output;
    int device_asked;
  } cases[] = {
      {true, true, true, 0},
      {true, false, true, 0},
      {false, true, true, 1},
      {false, false, false, 1},
  };
  for (const auto& c : cases) {
    int asked = 0;
    const audio_device::OutputProbes probes{[&] { return c.server; },
                                            [&] {
                                              ++asked;
                                              return c.device;
                                            }};
    EXPECT_EQ(audio_device::has_audio_output(probes), c.output) << c.server << c.device;
    EXPECT_EQ(asked, c.device_asked) << c.server << c.device;
  }
}

// Probes left unset count as finding nothing.
TEST(HasAudioOutput, MissingProbesFindNothing) { EXPECT_FALSE(audio_device::has_audio_output({})); }

TEST(HasAudioOutput, CommandAnswersABoolean) {
  std::vector<shell::Reply> replies;
  shell::Invoke invoke;
  invoke.name = "has_audio_output";
  invoke.responder = shell::Responder([&](shell::Reply r) { replies.push_back(std::move(r)); });
  // The command receives no probes, so the test accepts either boolean.
  audio_device::has_audio_output_command(invoke);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(std::get<shell::json>(replies[0]).is_boolean());
}

}  // namespace
