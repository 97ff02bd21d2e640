#pragma once
#include "shell/invoke.hpp"

namespace app {

// Bridge entries of the neck-training raw-session store.
void save_neck_raw_session(shell::Invoke& invoke);
void read_neck_raw_sessions(shell::Invoke& invoke);
void restore_neck_raw_sessions(shell::Invoke& invoke);

}  // namespace app
