/*
 * Sends one known and two unknown names through the handler and checks that its return value and
 * the responder's answered state agree.
 */
#include "app/handle_invoke.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(HandleInvoke, HandsCallsToTheCommandTable) {
  struct Case {
    const char* name;
    bool handled;
  };
  const Case cases[] = {{"audio_clock_now", true}, {"no_such_command", false}, {"Audio_Clock_Now", false}};
  for (const auto& c : cases) {
    std::optional<shell::Reply> answer;
    shell::Invoke invoke;
    invoke.name = c.name;
    // Kept outside the call, which is moved away, so its answered state can still be read
    // afterwards.
    const shell::Responder responder([&](shell::Reply r) { answer = std::move(r); });
    invoke.responder = responder;
    EXPECT_EQ(app::handle_invoke(std::move(invoke)), c.handled) << c.name;
    EXPECT_EQ(responder.answered(), c.handled) << c.name;  // an unknown name is left to the shell
  }
}

}  // namespace
