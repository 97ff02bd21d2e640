#pragma once
#include "shell/invoke.hpp"

namespace motion_device {

// Bridge entry `motion_clock_now`: the host's monotonic clock in ms, the
// clock of every wrist tap's `hostTimeMs`. Runs inline on the main thread.
void motion_clock_now(shell::Invoke& invoke);

}  // namespace motion_device
