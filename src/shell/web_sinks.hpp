#pragma once
#include <memory>

#include "shell/app_handle.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace shell {

// The desktop side of AppHandle: events, channel messages and window
// requests for one web view. Callable from any thread; the work hops to the
// main thread and runs there in the order it was asked for.
std::shared_ptr<EventSink> make_web_view_events(WebKitWebView* view);
std::shared_ptr<ChannelSink> make_web_view_channels(WebKitWebView* view);
std::shared_ptr<WindowControl> make_web_view_window(WebKitWebView* view);

}  // namespace shell
