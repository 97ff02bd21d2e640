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

// Under automation only: adds the command "automation_emit" {event, payload},
// which emits an event to the page, so tests can check event delivery.
CommandHandler with_automation_commands(CommandHandler handler);

}  // namespace shell
