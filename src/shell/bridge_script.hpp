#pragma once
#include <string_view>

namespace shell {

// Name of the script message handler the page posts its calls to.
inline constexpr const char* kBridgeHandlerName = "tempovia";

// The user script injected at document start into the top frame: defines
// window.__HOST__ (invoke, listen, Channel) and the two internal entry points
// the host calls for events and channel messages, and routes window.alert and
// window.confirm to the dialog plugin.
std::string_view bridge_user_script();

}  // namespace shell
