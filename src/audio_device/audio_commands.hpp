#pragma once
#include "shell/invoke.hpp"

namespace audio_device {

// Bridge entries of the audio queries. None reads an argument.
void audio_clock_now(shell::Invoke& invoke);
void audio_output_latency_ms(shell::Invoke& invoke);
void default_audio_output_name(shell::Invoke& invoke);
void open_microphone_settings(shell::Invoke& invoke);

}  // namespace audio_device
