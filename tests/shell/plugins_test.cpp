/*
 * Exercises the path of a plugin call. acl_allows decides by exact name; dispatch_plugin either
 * answers through the request's responder and returns true, or returns false and leaves the call
 * unanswered when the name lacks a plugin and command part. ReplyRecorder builds the requests and
 * collects the replies, so a test dispatches first and then reads the newest answer. The zoom
 * tests add a fake window to the AppHandle that a request carries.
 */
#include "shell/plugins.hpp"

#include <gtest/gtest.h>

#include "shell/acl.hpp"
#include "support/reply_recorder.hpp"

namespace {
using shell::json;
using test_support::as_error;
using test_support::as_json;
using test_support::ReplyRecorder;

// Matching is exact and case-sensitive: a trailing space, a capital letter or an empty half beside
// the bar is enough to refuse. One granted command does not open its plugin, as fs|write_file
// passes while fs|read_file does not.
TEST(Acl, GrantsOnlyTheListedPluginCommands) {
  const struct {
    const char* name;
    bool allowed;
  } cases[] = {
      {"plugin:store|load", true},
      {"plugin:store|set", true},
      {"plugin:dialog|save", true},
      {"plugin:dialog|open", true},
      {"plugin:fs|write_file", true},
      {"plugin:webview|set_webview_zoom", true},
      {"plugin:webview|webview_zoom", true},
      {"plugin:window|title", true},
      {"plugin:event|listen", true},
      {"plugin:resources|close", true},
      {"plugin:dialog|message", false},
      {"plugin:dialog|ask", false},
      {"plugin:dialog|confirm", false},
      {"plugin:fs|read_file", false},
      {"plugin:fs|remove", false},
      {"plugin:fs|rename", false},
      {"plugin:fs|read_dir", false},
      {"plugin:fs|mkdir", false},
      {"plugin:updater|check", false},
      {"plugin:window|close", false},
      {"plugin:window|set_size", false},
      {"plugin:webview|create_webview", false},
      {"plugin:Store|load", false},
      {"plugin:store|load ", false},
      {"plugin:store|LOAD", false},
      {"store|load", false},
      {"plugin:store", false},
      {"plugin:|load", false},
      {"plugin:store|", false},
      {"audio_clock_now", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::acl_allows(c.name), c.allowed) << c.name;
}

TEST(DispatchPlugin, RefusesWhatTheGrantDoesNotHold) {
  ReplyRecorder recorder;
  for (const char* name : {"plugin:dialog|confirm", "plugin:dialog|message", "plugin:fs|remove"}) {
    // A refusal still returns true, because the error has already been sent and the caller must
    // not answer again.
    EXPECT_TRUE(shell::dispatch_plugin(recorder.request(name)));
    const auto answers = recorder.answers();
    ASSERT_NE(as_error(answers.back().reply), nullptr);
    EXPECT_EQ(*as_error(answers.back().reply), std::string("Command ") + name + " not allowed by ACL");
  }
  EXPECT_EQ(shell::acl_refusal("plugin:x|y"), "Command plugin:x|y not allowed by ACL");
}

TEST(DispatchPlugin, LeavesOtherNamesToTheCommandTable) {
  ReplyRecorder recorder;
  for (const char* name : {"audio_clock_now", "plugin", "plugin:store"}) {
    auto invoke = recorder.request(name);
    // Copied first because the invoke is moved away on the next line; the copy tells afterwards
    // whether a reply was sent.
    const shell::Responder kept = invoke.responder;
    EXPECT_FALSE(shell::dispatch_plugin(std::move(invoke))) << name;
    EXPECT_FALSE(kept.answered()) << name;
  }
}

// Granted commands without a use in this program answer at once, never hang.
TEST(DispatchPlugin, UnsupportedGrantedCommandsAnswerAnError) {
  ReplyRecorder recorder;
  const char* names[] = {"plugin:menu|new",    "plugin:tray|new",          "plugin:window|title",
                         "plugin:app|version", "plugin:fs|read_text_file", "plugin:dialog|open",
                         "plugin:path|join"};
  for (const char* name : names) EXPECT_TRUE(shell::dispatch_plugin(recorder.request(name, json::object())));
  const auto answers = recorder.answers();
  // Checked before the loop, which would pass without testing anything if no answers had arrived.
  ASSERT_EQ(answers.size(), std::size(names));
  for (const auto& a : answers) {
    ASSERT_NE(as_error(a.reply), nullptr);
    EXPECT_NE(as_error(a.reply)->find("not supported"), std::string::npos) << *as_error(a.reply);
  }
}

class RecordingWindow : public shell::WindowControl {
 public:
  // Holds the factors in call order, so a test can tell a refused zoom from an applied one.
  std::vector<double> zooms;
  void set_zoom(double factor) override { zooms.push_back(factor); }
  // back() on an empty vector is undefined, so a window that was never zoomed reports 1.0.
  double zoom() const override { return zooms.empty() ? 1.0 : zooms.back(); }
};

TEST(DispatchPlugin, SetsTheWebviewZoom) {
  auto window = std::make_shared<RecordingWindow>();
  shell::AppHandle app;
  app.window = window;
  const struct {
    json body;
    bool ok;
  } cases[] = {
      {{{"value", 1.25}}, true}, {{{"value", 1}}, true},    {{{"value", 0}}, false},
      {{{"value", -1}}, false},  {{{"value", "2"}}, false}, {json::object(), false},
  };
  ReplyRecorder recorder;
  for (const auto& c : cases) {
    shell::dispatch_plugin(recorder.request("plugin:webview|set_webview_zoom", c.body, app));
    const auto reply = recorder.answers().back().reply;
    EXPECT_EQ(as_json(reply) != nullptr, c.ok) << c.body;
  }
  // Of the six bodies only 1.25 and the integer 1 reached the window; zero, a negative number, a
  // string and a missing value are stopped before set_zoom is called.
  EXPECT_EQ(window->zooms, (std::vector<double>{1.25, 1.0}));

  shell::dispatch_plugin(
      recorder.request("plugin:webview|set_webview_zoom", json{{"value", 2}}, shell::AppHandle{}));
  EXPECT_NE(as_json(recorder.answers().back().reply), nullptr);  // no window: still answered
}

TEST(DispatchPlugin, ReadsTheWebviewZoomBack) {
  auto window = std::make_shared<RecordingWindow>();
  shell::AppHandle app;
  app.window = window;
  ReplyRecorder recorder;
  // Set on the window directly, so the command has to ask the window and cannot answer from an
  // earlier zoom command.
  window->set_zoom(0.8);
  shell::dispatch_plugin(recorder.request("plugin:webview|webview_zoom", json::object(), app));
  EXPECT_EQ(*as_json(recorder.answers().back().reply), json(0.8));
  shell::dispatch_plugin(recorder.request("plugin:webview|webview_zoom", json::object(), shell::AppHandle{}));
  EXPECT_EQ(*as_json(recorder.answers().back().reply), json(1.0));  // no window: the page's own size
}

}  // namespace
