#pragma once
#include <memory>

#include "audio_device/audio_backend.hpp"

namespace audio_device {

// The process's audio library (PortAudio).
std::shared_ptr<AudioBackend> default_audio_backend();

// Whether the library finds a default playback device; false when it cannot start.
bool has_default_output_device();

}  // namespace audio_device
