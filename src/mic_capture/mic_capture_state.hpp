#pragma once
#include <memory>
#include <mutex>
#include <optional>

#include "audio_device/audio_backend.hpp"
#include "mic_capture/mic_capture_buffer.hpp"

namespace mic_capture {

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

// One running recording: owning the stream keeps it capturing.
struct MicCaptureSession {
  std::unique_ptr<audio_device::InputStream> stream;
  std::shared_ptr<MicCaptureBuffer> buffer;
};

// Managed state of the microphone capture, touched only by the commands.
struct MicCaptureState {
  explicit MicCaptureState(std::shared_ptr<audio_device::AudioBackend> audio) : backend(std::move(audio)) {}

  std::mutex mutex;
  std::optional<MicCaptureSession> session;
  std::shared_ptr<audio_device::AudioBackend> backend;
};

}  // namespace mic_capture
