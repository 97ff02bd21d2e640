#pragma once
#include "shell/state_registry.hpp"

namespace app {

// The device states every command may ask for, registered empty before the
// event loop runs.
void register_managed_states(shell::StateRegistry& states);

}  // namespace app
