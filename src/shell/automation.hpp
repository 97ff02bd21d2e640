#pragma once
#include "shell/context.hpp"
#include "shell/router.hpp"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;

namespace shell {

// Name the program gives itself to a WebDriver session; it must equal the
// session's browserName capability.
inline constexpr const char* kAutomationName = "tempovia";

// True when the program was started with --automation (desktop tests).
bool automation_requested();

// Lets WebKitWebDriver drive the program: allows automation on the web
// context and answers a session's request for a web view with the main view.
void enable_automation(WebKitWebContext* web_context, WebKitWebView* main_view, const PackageInfo& package);

// Under automation only, so tests can check the bridge end to end: adds
// "automation_emit" {event, payload}, which emits an event to the page, and
// "automation_echo", which answers raw bytes with the same bytes and JSON
// with {args, headers}, and "automation_channel" {channel, messages}, which
// sends the messages to the channel before answering.
CommandHandler with_automation_commands(CommandHandler handler);

}  // namespace shell
