/*
 * Collects microphone packets into a shared buffer as mono float samples and estimates when the
 * recording began. A callback chosen by sample format works out the packet's age, reads the wall
 * clock and passes both on with the samples, which are appended under the buffer's mutex. The
 * buffer stops growing at its cap, and an exception while storing marks it poisoned, after which
 * packets are ignored.
 */
#include "mic_capture/capture_callbacks.hpp"

#include <algorithm>

#include "audio_device/audio_clock.hpp"

namespace mic_capture {
namespace {

float to_float(float s) { return s; }
// Scaling by 2^-15 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
float to_float(std::int16_t s) { return static_cast<float>(s) * 0x1p-15f; }
// A float holds 24 significant bits, so large values are rounded; the highest input becomes
// exactly 1.0.
float to_float(std::int32_t s) { return static_cast<float>(s) * 0x1p-31f; }
// Unsigned samples are centred on 32768, which becomes 0.0, while 0 becomes -1.0.
float to_float(std::uint16_t s) { return (static_cast<float>(s) - 32768.0f) * 0x1p-15f; }

template <class Sample>
void record(MicCaptureBuffer& buffer, unsigned channels, const Sample* samples, std::size_t count,
            double delay_s, double now_ms) {
  // With a step of 0 the loop below would never advance and would fill the buffer to its cap with
  // one sample.
  channels = std::max(channels, 1u);
  std::lock_guard lock(buffer.mutex);
  if (buffer.poisoned) return;
  try {
    auto& held = buffer.captured_samples;
    const double estimate = now_ms - delay_s * 1000.0;
    if (!buffer.first_estimate_ms) buffer.first_estimate_ms = estimate;
    // Past the cap frames are dropped, so later estimates would be wrong too.
    if (held.size() >= kMaxCapturedSamples) return;
    // Each early packet gives its own guess at the start: its capture time less the duration
    // already held. At now_ms 10500, a delay of 0.02 s and 24000 samples held at 48000 Hz, that is
    // 10500 - 20 - 500 = 9980. It must run before the loop, which changes held.size().
    if (buffer.start_estimates_ms.size() < kMaxStartEstimates) {
      buffer.start_estimates_ms.push_back(estimate -
                                          (static_cast<double>(held.size()) / buffer.sample_rate) * 1000.0);
    }
    // `count` covers all channels, and only the first channel of each frame is kept: 960 stereo
    // values add 480 samples.
    for (std::size_t i = 0; i < count && held.size() < kMaxCapturedSamples; i += channels) {
      held.push_back(to_float(samples[i]));
    }
  } catch (...) {
    buffer.poisoned = true;
  }
}

// The callback shares ownership of the buffer, keeping it alive as long as the callback exists.
// `Sample` must match the stream's real format, since the data pointer is simply cast.
template <class Sample>
audio_device::DataCallback make_callback(std::shared_ptr<MicCaptureBuffer> buffer, unsigned channels) {
  return [buffer = std::move(buffer), channels](const void* data, std::size_t count,
                                                const audio_device::PacketInstants& instants) {
    const double delay_s = packet_delay_s(instants);
    // Read before the mutex is taken, so waiting for the lock does not shift the estimate.
    const double now_ms = audio_device::wall_clock_ms();
    record_packet(*buffer, channels, static_cast<const Sample*>(data), count, delay_s, now_ms);
  };
}

}  // namespace

double packet_delay_s(const audio_device::PacketInstants& instants) {
  const auto& from = instants.capture;
  const auto& to = instants.callback;
  // A callback instant earlier than the capture instant counts as no delay, never as a negative
  // one.
  if (to.seconds < from.seconds || (to.seconds == from.seconds && to.nanos < from.nanos)) return 0.0;
  std::int64_t seconds = to.seconds - from.seconds;
  std::int64_t nanos = static_cast<std::int64_t>(to.nanos) - static_cast<std::int64_t>(from.nanos);
  // Borrows a second: from 1 s 900000000 ns to 3 s 100000000 ns gives 2 s and -800000000 ns, which
  // becomes 1 s and 200000000 ns, or 1.2 s.
  if (nanos < 0) nanos += 1'000'000'000, seconds -= 1;
  return static_cast<double>(seconds) + static_cast<double>(nanos) / 1e9;
}

void record_packet(MicCaptureBuffer& buffer, unsigned channels, const float* samples, std::size_t count,
                   double delay_s, double now_ms) {
  record(buffer, channels, samples, count, delay_s, now_ms);
}
void record_packet(MicCaptureBuffer& buffer, unsigned channels, const std::int16_t* samples,
                   std::size_t count, double delay_s, double now_ms) {
  record(buffer, channels, samples, count, delay_s, now_ms);
}
void record_packet(MicCaptureBuffer& buffer, unsigned channels, const std::int32_t* samples,
                   std::size_t count, double delay_s, double now_ms) {
  record(buffer, channels, samples, count, delay_s, now_ms);
}
void record_packet(MicCaptureBuffer& buffer, unsigned channels, const std::uint16_t* samples,
                   std::size_t count, double delay_s, double now_ms) {
  record(buffer, channels, samples, count, delay_s, now_ms);
}

audio_device::DataCallback capture_callback_for(audio_device::SampleFormat format,
                                                std::shared_ptr<MicCaptureBuffer> buffer, unsigned channels) {
  using audio_device::SampleFormat;
  switch (format) {
    case SampleFormat::F32:
      return make_callback<float>(std::move(buffer), channels);
    case SampleFormat::I16:
      return make_callback<std::int16_t>(std::move(buffer), channels);
    case SampleFormat::I32:
      return make_callback<std::int32_t>(std::move(buffer), channels);
    case SampleFormat::U16:
      return make_callback<std::uint16_t>(std::move(buffer), channels);
    // Other formats yield a null callback, which the caller has to check for before opening a
    // stream.
    default:
      return nullptr;
  }
}

void log_mic_capture_error(const std::string&) {}

}  // namespace mic_capture
