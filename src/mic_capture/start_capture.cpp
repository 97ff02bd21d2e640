/*
 * Opens the default microphone and installs its running stream as the current session. The stream
 * is built and played before the state's lock is taken, so an error on the way returns with the
 * previous recording still in place. The data callback and the session are given the same buffer.
 */
#include "mic_capture/start_capture.hpp"

#include "mic_capture/capture_callbacks.hpp"

namespace mic_capture {

shell::Result<std::unique_ptr<audio_device::InputStream>> build_mic_capture_stream(
    audio_device::InputDevice& device, const std::shared_ptr<MicCaptureBuffer>& buffer) {
  auto config = device.default_input_config();
  if (!config) return shell::fail(config.error());
  {
    std::lock_guard lock(buffer->mutex);
    if (buffer->poisoned) return shell::fail(kPoisonedLock);
    // Set before the stream exists, so the rate is known before a first packet can arrive.
    buffer->sample_rate = static_cast<double>(config->sample_rate);
  }
  auto on_data = capture_callback_for(config->format, buffer, config->channels);
  if (!on_data) {
    return shell::fail(std::string("unsupported sample format ") +
                       audio_device::sample_format_name(config->format));
  }
  return device.build_input_stream(*config, std::move(on_data), log_mic_capture_error);
}

shell::Result<void> start_mic_capture(MicCaptureState& state) {
  auto device = state.backend->default_input_device();
  if (!device) return shell::fail("nomic");
  auto buffer = std::make_shared<MicCaptureBuffer>();
  auto stream = build_mic_capture_stream(*device, buffer);
  if (!stream) return shell::fail(stream.error());
  if (auto played = (*stream)->play(); !played) return shell::fail(played.error());

  MicCaptureSession session{std::move(*stream), std::move(buffer)};
  std::optional<MicCaptureSession> replaced;
  {
    std::lock_guard lock(state.mutex);
    // Only ownership changes hands under the lock. With no earlier recording, replaced stays empty
    // and its reset does nothing.
    replaced = std::move(state.session);
    state.session = std::move(session);
  }
  // The old stream stops (waiting for its capture thread) outside the lock.
  replaced.reset();
  return {};
}

}  // namespace mic_capture
