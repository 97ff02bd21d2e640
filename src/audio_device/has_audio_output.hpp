#pragma once
#include <functional>

#include "shell/invoke.hpp"

namespace audio_device {

// Where the web view's sound can go: the desktop's sound server, or else the
// system's default playback device. A probe never fails; false means none.
struct OutputProbes {
  std::function<bool()> sound_server;
  std::function<bool()> default_device;
};

// True when some probe finds an output; the device is asked only without a server.
bool has_audio_output(const OutputProbes& probes);

// The sound server (PulseAudio or PipeWire's Pulse service) and PortAudio's default device.
OutputProbes system_output_probes();

// Bridge entry: a task, as reaching the sound server may take a moment.
void has_audio_output_command(shell::Invoke& invoke);

}  // namespace audio_device
