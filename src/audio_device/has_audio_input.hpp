#pragma once
#include "audio_device/audio_backend.hpp"
#include "shell/invoke.hpp"

namespace audio_device {

// True when the system has a default capture device; never fails.
bool has_audio_input(AudioBackend& backend);

// Bridge entry: runs inline on the main thread.
void has_audio_input_command(shell::Invoke& invoke);

}  // namespace audio_device
