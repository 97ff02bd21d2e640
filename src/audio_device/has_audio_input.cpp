/*
 * Looks for a capture device by asking the backend to make one and dropping the returned object at
 * once.
 */
#include "audio_device/has_audio_input.hpp"

#include "audio_device/portaudio_backend.hpp"

namespace audio_device {

bool has_audio_input(AudioBackend& backend) { return backend.default_input_device() != nullptr; }

void has_audio_input_command(shell::Invoke& invoke) {
  invoke.responder.ok(has_audio_input(*default_audio_backend()));
}

}  // namespace audio_device
