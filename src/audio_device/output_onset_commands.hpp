#pragma once
#include "shell/invoke.hpp"

namespace audio_device {

// Bridge entries, both inline and answering null. start_output_onsets listens
// to the program's sound output (a second start changes nothing) and emits
// `output-onset` {hostMs, peak} for each sound that starts: hostMs on the
// host's monotonic clock (as motion_clock_now reads it), peak 0..1.
// stop_output_onsets ends the listening and waits for its thread.
void start_output_onsets(shell::Invoke& invoke);
void stop_output_onsets(shell::Invoke& invoke);

}  // namespace audio_device
