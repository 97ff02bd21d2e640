#pragma once
#include <functional>

#include "app/start_notice.hpp"
#include "shell/application.hpp"
#include "shell/context.hpp"

namespace app {

// The process's start routine: builds the context on its own thread, hands
// the shell the managed states, plugins, command handler and setup step, and
// runs the event loop. Ends the process itself.
[[noreturn]] void run();

// run() with the context built by the given body instead of make_context, so
// tests can make the context creation fail, with a last look at the builder
// before the application is built (measurements), and with what shows the
// user why a start cannot go on.
using ContextBody = shell::Context (*)(shell::AssetSet assets);
[[noreturn]] void run_with(ContextBody make, const std::function<void(shell::Builder&)>& adjust = {},
                           const ShowStartNotice& show_notice = show_start_notice_dialog);

}  // namespace app
