#pragma once
#include "shell/state_registry.hpp"

namespace app {

// The device states every command reaches through the bridge, registered
// once at start before the window loop runs.
void register_managed_states(shell::StateRegistry& states);

}  // namespace app
