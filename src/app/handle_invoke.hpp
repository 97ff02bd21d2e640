#pragma once
#include "shell/invoke.hpp"

namespace app {

// The shell's command handler: hands every call that names no plugin to
// dispatch_command unchanged and returns whether it was one of ours.
bool handle_invoke(shell::Invoke invoke);

}  // namespace app
