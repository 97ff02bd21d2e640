#pragma once
#include <memory>

#include "audio_device/audio_backend.hpp"

namespace audio_device {

// The process's audio library (PortAudio).
std::shared_ptr<AudioBackend> default_audio_backend();

}  // namespace audio_device
