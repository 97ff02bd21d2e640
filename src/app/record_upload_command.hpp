#pragma once
#include "shell/invoke.hpp"

namespace app {

// Command-table entry (a task): {url, body} -> {status, body}, or an error
// text when no response arrived or the request was refused.
void post_training_records_command(shell::Invoke& invoke);

}  // namespace app
