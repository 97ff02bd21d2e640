#pragma once
#include "shell/invoke.hpp"

namespace mic_capture {

// Bridge entries: both run inline on the main thread.
void start_mic_capture_command(shell::Invoke& invoke);
void stop_mic_capture_command(shell::Invoke& invoke);  // answers raw bytes

}  // namespace mic_capture
