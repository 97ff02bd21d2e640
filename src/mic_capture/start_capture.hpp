#pragma once
#include <memory>

#include "mic_capture/mic_capture_state.hpp"
#include "shell/result.hpp"

namespace mic_capture {

// Builds (without starting) a stream on the device's default configuration
// that fills `buffer`; sets the buffer's sample rate.
shell::Result<std::unique_ptr<audio_device::InputStream>> build_mic_capture_stream(
    audio_device::InputDevice& device, const std::shared_ptr<MicCaptureBuffer>& buffer);

// Starts recording the default microphone; a running recording is replaced
// only once the new stream runs.
shell::Result<void> start_mic_capture(MicCaptureState& state);

}  // namespace mic_capture
