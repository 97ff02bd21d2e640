#pragma once
#include <functional>

#include "shell/invoke.hpp"

namespace shell {

// The program's handler for its own commands: answers the call itself and
// returns true, or returns false for a name it does not know.
using CommandHandler = std::function<bool(Invoke)>;

// Routes one call from the page. "plugin:NAME|COMMAND" names pass the
// permission check and go to the plugins; every other name goes to the
// program's handler. Whatever nobody handles is answered with an error, so
// every call settles.
void route_invoke(Invoke invoke, const CommandHandler& handler);

}  // namespace shell
