#pragma once
#include "shell/invoke.hpp"

namespace app {

// The host's own commands. Answers the call itself and returns true when
// the name is in the table; returns false (unanswered) otherwise. A caller
// that answers the unknown case keeps a copy of the responder first.
bool dispatch_command(shell::Invoke invoke);

}  // namespace app
