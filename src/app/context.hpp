#pragma once
#include "shell/context.hpp"

namespace app {

inline constexpr const char* kIdentifier = "com.corvina.tempovia.online";

// The compiled-in application context: package information, the main window,
// the content security policy, the updater's configuration section and the
// embedded front end. Pure; no failure of its own.
shell::Context generate_context(shell::AssetSet assets);

// Body of the context-creation thread.
shell::Context make_context(shell::AssetSet assets);

}  // namespace app
