/*
 * Checks the input query against a fake backend with and without a device, then the command built
 * on it, whose replies are collected through a responder.
 */
#include "audio_device/has_audio_input.hpp"

#include <gtest/gtest.h>

#include "fakes/fake_audio_backend.hpp"

namespace {

TEST(HasAudioInput, AnswersWhetherADefaultInputExists) {
  fakes::FakeAudioBackend backend;
  EXPECT_TRUE(audio_device::has_audio_input(backend));
  backend.has_device = false;
  EXPECT_FALSE(audio_device::has_audio_input(backend));
}

TEST(HasAudioInput, CommandAnswersABoolean) {
  std::vector<shell::Reply> replies;
  shell::Invoke invoke;
  invoke.name = "has_audio_input";
  invoke.responder = shell::Responder([&](shell::Reply r) { replies.push_back(std::move(r)); });
  // No backend is passed in, so only the type of the answer is checked.
  audio_device::has_audio_input_command(invoke);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(std::get<shell::json>(replies[0]).is_boolean());
}

}  // namespace
