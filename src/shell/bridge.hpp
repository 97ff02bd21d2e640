#pragma once
#include "shell/app_handle.hpp"
#include "shell/router.hpp"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace shell {

// Wires the page's bridge into a web view's content manager: the user script
// that defines window.__HOST__ and the message handler that turns each posted
// call into an Invoke, routes it and answers the page's promise. Calls from a
// page outside the app's origin are refused.
void install_bridge(WebKitUserContentManager* manager, WebKitWebView* view, CommandHandler handler,
                    AppHandle app);

}  // namespace shell
