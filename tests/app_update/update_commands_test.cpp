/*
 * Tests the command layer that sits between a page's call and the update functions. run() builds
 * an Invoke from a command name and JSON arguments, calls the command body on the test's own
 * thread and returns what the responder received; error_of() turns that into comparable text. The
 * tests establish how arguments are decoded, which refusal comes first when several apply, and
 * that calls refused for bad arguments or a missing key leave the update log empty. Without
 * register_updater() the harness acts as a build without a key.
 */
#include "app_update/update_commands.hpp"

#include <gtest/gtest.h>

#include "app_update/update_harness.hpp"

namespace {

using shell::json;

class UpdateCommandsTest : public testing::Test {
 protected:
  // Runs a command body inline and answers what it replied (or nothing).
  std::optional<shell::Reply> run(void (*command)(shell::Invoke&), const std::string& name, json args,
                                  bool with_pending = true) {
    std::optional<shell::Reply> reply;
    shell::Invoke invoke;
    invoke.name = name;
    invoke.body = std::move(args);
    invoke.app = h.app;
    // Only this call's handle gets the empty registry; the harness keeps its own with the pending
    // state.
    if (!with_pending) invoke.app.states = std::make_shared<shell::StateRegistry>();
    // The lambda writes to a local by reference, so this works only for commands that answer
    // before they return. A command that does not answer leaves reply empty.
    invoke.responder = shell::Responder([&](shell::Reply r) { reply = std::move(r); });
    testing::internal::CaptureStderr();
    command(invoke);
    testing::internal::GetCapturedStderr();
    return reply;
  }
  // Bracketed texts stand for a missing answer and for a non-error one, so a failed comparison
  // prints what happened.
  static std::string error_of(const std::optional<shell::Reply>& reply) {
    if (!reply) return "<no answer>";
    if (const auto* e = std::get_if<shell::ErrorText>(&*reply)) return e->text;
    return "<not an error>";
  }
  test_support::UpdateHarness h;
};

TEST_F(UpdateCommandsTest, CheckRefusesBadArgumentsBeforeRunning) {
  h.register_updater();
  struct Case {
    json args;
    std::string error;
  };
  const std::string prefix = "invalid args `timeoutMs` for command `app_update_check`: ";
  // The ftp rows carry a bad address too, yet the timeout is the error expected: arguments are
  // decoded before the endpoint is built. The third row ends after the colon because only a part
  // is searched for.
  const Case cases[] = {
      {json{{"slug", "tempovia"}}, "command app_update_check missing required key server"},
      {json{{"server", "https://x"}}, "command app_update_check missing required key slug"},
      {json{{"server", 7}, {"slug", "tempovia"}}, "invalid args `server` for command `app_update_check`: "},
      {json{{"server", "ftp://x"}, {"slug", "tempovia"}, {"timeoutMs", -1}},
       prefix + "invalid value: integer `-1`, expected u64"},
      {json{{"server", "ftp://x"}, {"slug", "tempovia"}, {"timeoutMs", 2.5}},
       prefix + "invalid type: floating point `2.5`, expected u64"},
      {json{{"server", "ftp://x"}, {"slug", "tempovia"}, {"timeoutMs", "5000"}},
       prefix + "invalid type: string \"5000\", expected u64"},
  };
  for (const auto& c : cases) {
    const std::string error = error_of(run(app_update::app_update_check_command, "app_update_check", c.args));
    EXPECT_NE(error.find(c.error), std::string::npos) << c.args.dump() << " -> " << error;
  }
  EXPECT_EQ(h.update_log(), "");
}

TEST_F(UpdateCommandsTest, CheckTakesNullTimeoutAsNotGivenAndAnswersJson) {
  h.register_updater();
  h.server.route("/api/software/updates/tempovia/linux/x86_64/1.0.0",
                 test_support::LoopbackServer::respond(204, "No Content", ""));
  auto reply = run(app_update::app_update_check_command, "app_update_check",
                   json{{"server", h.server.url("")}, {"slug", "tempovia"}, {"timeoutMs", nullptr}});
  ASSERT_TRUE(reply);
  // A JSON null is an answer of its own, distinct from no reply and from an error.
  ASSERT_TRUE(std::holds_alternative<json>(*reply)) << error_of(reply);
  EXPECT_TRUE(std::get<json>(*reply).is_null());
}

TEST_F(UpdateCommandsTest, CommandsNeedThePendingState) {
  struct Case {
    void (*command)(shell::Invoke&);
    std::string name;
    json args;
  };
  const Case cases[] = {
      {app_update::app_update_check_command, "app_update_check",
       json{{"server", "https://x"}, {"slug", "tempovia"}}},
      {app_update::app_update_install_command, "app_update_install", json{{"onEvent", "__CHANNEL__:1"}}},
  };
  for (const auto& c : cases) {
    // No updater is registered either, so this error shows that the pending state is looked up
    // before the key.
    EXPECT_EQ(error_of(run(c.command, c.name, c.args, false)),
              "state not managed for field `pending` on command `" + c.name +
                  "`. You must call `.manage()` before using this command");
  }
}

TEST_F(UpdateCommandsTest, CheckWithoutKeyIsRefused) {
  // Server and slug are present but malformed; the missing key is reported ahead of both.
  const std::string error = error_of(run(app_update::app_update_check_command, "app_update_check",
                                         json{{"server", "bad"}, {"slug", "Bad"}}));
  EXPECT_EQ(error, "本构建未启用自动更新");
  EXPECT_EQ(h.update_log(), "");
}

TEST_F(UpdateCommandsTest, InstallNeedsAChannel) {
  h.register_updater();
  struct Case {
    json args;
    std::string error;
  };
  const Case cases[] = {
      {json::object(), "command app_update_install missing required key onEvent"},
      {json{{"onEvent", 5}}, "invalid args `onEvent` for command `app_update_install`: expected a channel"},
      {json{{"onEvent", "channel"}},
       "invalid args `onEvent` for command `app_update_install`: expected a channel"},
  };
  for (const auto& c : cases) {
    const std::string error =
        error_of(run(app_update::app_update_install_command, "app_update_install", c.args));
    EXPECT_NE(error.find(c.error), std::string::npos) << c.args.dump() << " -> " << error;
  }
  // A well-formed channel text passes decoding, so the call gets as far as finding nothing to
  // install.
  EXPECT_EQ(error_of(run(app_update::app_update_install_command, "app_update_install",
                         json{{"onEvent", "__CHANNEL__:9"}})),
            "没有待安装的更新");
}

}  // namespace
