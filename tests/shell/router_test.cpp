/*
 * Tests where route_invoke sends a call. Refused plugin names are answered without the handler,
 * program commands go to the handler, and a false return or a null handler becomes a "not found"
 * error. Replies travel through a Responder whose callback stores them in an Answer for the test
 * to inspect.
 */
#include "shell/router.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Answer {
  std::optional<shell::Reply> reply;
};

shell::Invoke call(const std::string& name, Answer& answer) {
  shell::Invoke invoke;
  invoke.name = name;
  // The callback keeps a reference, so the caller's Answer must outlive any copy of the responder
  // that may still reply.
  invoke.responder = shell::Responder([&answer](shell::Reply r) { answer.reply = std::move(r); });
  return invoke;
}

std::string error_of(const Answer& a) {
  // The marker covers both a missing reply and a JSON one, so a comparison fails readably instead
  // of std::get throwing.
  return a.reply && std::holds_alternative<shell::ErrorText>(*a.reply)
             ? std::get<shell::ErrorText>(*a.reply).text
             : "<no error>";
}

TEST(Router, PluginCommandsOutsideTheGrantAreRefused) {
  int handler_calls = 0;
  // The comma expression counts the call and then returns true.
  const shell::CommandHandler handler = [&](shell::Invoke) { return ++handler_calls, true; };
  for (const char* name : {"plugin:dialog|message", "plugin:dialog|confirm", "plugin:updater|check"}) {
    Answer answer;
    shell::route_invoke(call(name, answer), handler);
    EXPECT_EQ(error_of(answer), std::string("Command ") + name + " not allowed by ACL");
  }
  EXPECT_EQ(handler_calls, 0);  // plugin names never reach the program's handler
}

TEST(Router, ProgramCommandsGoToTheHandler) {
  Answer answer;
  shell::route_invoke(call("audio_clock_now", answer), [](shell::Invoke invoke) {
    EXPECT_EQ(invoke.name, "audio_clock_now");
    invoke.responder.ok(42);
    return true;
  });
  ASSERT_TRUE(answer.reply.has_value());
  EXPECT_EQ(std::get<shell::json>(*answer.reply), 42);
}

TEST(Router, UnknownCommandsGetOneClearError) {
  Answer answer;
  shell::route_invoke(call("no_such_command", answer), [](shell::Invoke) { return false; });
  EXPECT_EQ(error_of(answer), "command no_such_command not found");

  Answer without_handler;
  shell::route_invoke(call("x", without_handler), nullptr);
  EXPECT_EQ(error_of(without_handler), "command x not found");
}

TEST(Router, AHandledCallIsNotAnsweredTwice) {
  Answer answer;
  std::optional<shell::Responder> kept;
  shell::route_invoke(call("later", answer), [&](shell::Invoke invoke) {
    kept = invoke.responder;  // answers later, from a task
    return true;
  });
  // True without a reply is a valid state: the router must not add an error while the kept
  // responder has yet to answer.
  EXPECT_FALSE(answer.reply.has_value());
  kept->ok("done");
  EXPECT_EQ(std::get<shell::json>(*answer.reply), "done");
}

}  // namespace
