#pragma once
#include "shell/invoke.hpp"

namespace app_update {

// Command-table entries (run as tasks): read the arguments and the managed
// PendingUpdateState, run the command body and answer.
void app_update_check_command(shell::Invoke& invoke);    // {server, slug, timeoutMs?}
void app_update_install_command(shell::Invoke& invoke);  // {onEvent: channel}
void app_update_cancel_command(shell::Invoke& invoke);   // inline; no arguments

}  // namespace app_update
