/*
 * Checks that a request gets exactly one answer, even when its Responder is copied or dropped, and
 * that channel arguments are accepted in one form.
 */
#include "shell/invoke.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Responder, AnswersOnceAndOnlyFirstAnswerCounts) {
  std::vector<shell::Reply> got;
  {
    shell::Responder r([&](shell::Reply reply) { got.push_back(std::move(reply)); });
    // Copies share the answered state: r answers, so the copy's later error is discarded.
    shell::Responder copy = r;
    r.ok(1);
    copy.error("late");
    EXPECT_TRUE(copy.answered());
  }
  // Checked after the block, so that the destructors are also shown to add no second answer.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(std::get<shell::json>(got[0]), 1);
}

TEST(Responder, DroppedRequestIsAnsweredWithError) {
  std::vector<shell::Reply> got;
  {
    shell::Responder r([&](shell::Reply reply) { got.push_back(std::move(reply)); });
  }
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<shell::ErrorText>(got[0]));
}

TEST(TakeChannel, AcceptsOnlyTheChannelForm) {
  struct Case {
    shell::json arg;
    bool ok;
    std::uint64_t id;
  };
  // The prefix must be followed by digits up to the end: no digits, a trailing letter, another
  // prefix or a value that is no string are all refused.
  const Case cases[] = {
      {"__CHANNEL__:7", true, 7},
      {"__CHANNEL__:", false, 0},
      {"__CHANNEL__:7x", false, 0},
      {"channel:7", false, 0},
      {7, false, 0},
      {nullptr, false, 0},
  };
  shell::AppHandle app;
  for (const auto& c : cases) {
    auto ch = shell::take_channel(app, c.arg);
    EXPECT_EQ(ch.has_value(), c.ok) << c.arg.dump();
    if (ch) {
      EXPECT_EQ(ch->id, c.id);
    }
  }
}

}  // namespace
