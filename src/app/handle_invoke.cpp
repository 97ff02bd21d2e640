/*
 * Passes the call on by move, so its responder travels with it to dispatch_command.
 */
#include "app/handle_invoke.hpp"

#include "app/dispatch.hpp"

namespace app {

bool handle_invoke(shell::Invoke invoke) { return dispatch_command(std::move(invoke)); }

}  // namespace app
