/*
 * Lets a WebDriver session drive the program and adds test commands to its bridge. The command
 * line is checked for the flag, then enable_automation stores the main view and version for the
 * signal that fires when a session starts. That signal names the application and connects a second
 * one, which answers the session's request for a web view. The command wrapper is separate from
 * this: it answers its own names and passes other calls to the wrapped handler.
 */
#include "shell/automation.hpp"

#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "shell/args.hpp"

namespace shell {
namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

struct SessionInfo {
  WebKitWebView* view;
  guint64 major, minor, micro;
};

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  const auto* info = static_cast<const SessionInfo*>(data);
  WebKitApplicationInfo* app = webkit_application_info_new();
  webkit_application_info_set_name(app, kAutomationName);
  webkit_application_info_set_version(app, info->major, info->minor, info->micro);
  webkit_automation_session_set_application_info(session, app);
  webkit_application_info_unref(app);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), info->view);
}

}  // namespace

bool automation_requested() {
  // The entry point hands over no arguments, so read the process's own.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The kernel separates arguments with NUL bytes. For "app\0--automation\0" start is 3 and end is
  // 16, so the 12 characters from index 4 are compared; the next round starts at 16, the last
  // byte, and the loop stops.
  size_t start = all.find('\0');  // skip the program name
  while (start != std::string::npos && start + 1 < all.size()) {
    const size_t end = all.find('\0', start + 1);
    if (all.substr(start + 1, end - start - 1) == "--automation") return true;
    start = end;
  }
  return false;
}

void enable_automation(WebKitWebContext* web_context, WebKitWebView* main_view, const PackageInfo& package) {
  // Parts that sscanf does not reach stay zero, so "1.4" is reported as 1.4.0.
  guint64 parts[3] = {0, 0, 0};
  std::sscanf(package.version.c_str(), "%" G_GUINT64_FORMAT ".%" G_GUINT64_FORMAT ".%" G_GUINT64_FORMAT,
              &parts[0], &parts[1], &parts[2]);
  // Ownership passes to the signal connection, whose destroy callback below deletes it. The
  // handler can run for as long as the connection lives, so the data must not sit on this stack
  // frame.
  auto* info = std::make_unique<SessionInfo>(SessionInfo{main_view, parts[0], parts[1], parts[2]}).release();
  webkit_web_context_set_automation_allowed(web_context, TRUE);
  g_signal_connect_data(
      web_context, "automation-started", G_CALLBACK(on_automation_started), info,
      [](gpointer p, GClosure*) { std::unique_ptr<SessionInfo>{static_cast<SessionInfo*>(p)}; },
      GConnectFlags{});
}

CommandHandler with_automation_commands(CommandHandler handler) {
  return [handler = std::move(handler)](Invoke invoke) {
    if (invoke.name == "automation_echo") {
      if (const auto* bytes = std::get_if<Bytes>(&invoke.body)) {
        invoke.responder.bytes(*bytes);
      } else {
        invoke.responder.ok({{"args", std::get<json>(invoke.body)}, {"headers", invoke.headers}});
      }
      return true;
    }
    if (invoke.name == "automation_channel") {
      auto target = required_arg<json>(invoke, "channel");
      auto messages = required_arg<std::vector<json>>(invoke, "messages");
      // A bad channel is reported ahead of bad messages, and nothing is sent unless both arguments
      // were read.
      auto channel = target ? take_channel(invoke.app, *target) : fail(target.error());
      if (!channel || !messages) {
        invoke.responder.error(!channel ? channel.error() : messages.error());
        return true;
      }
      for (const auto& m : *messages) channel->send(m);
      invoke.responder.ok(nullptr);
      return true;
    }
    // An empty wrapped handler counts as not handling the command.
    if (invoke.name != "automation_emit") return handler ? handler(std::move(invoke)) : false;
    auto event = required_arg<std::string>(invoke, "event");
    if (!event) {
      invoke.responder.error(event.error());
      return true;
    }
    const auto& body = std::get<json>(invoke.body);
    // required_arg has already succeeded, so the body is a JSON object here. A missing payload is
    // emitted as null.
    invoke.app.emit(*event, body.value("payload", json()));
    invoke.responder.ok(nullptr);
    return true;
  };
}

}  // namespace shell
