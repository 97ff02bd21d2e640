/*
 * Takes the running session out of the shared state, stops its stream and encodes what the buffer
 * holds. The stream must be gone before the buffer is emptied, and the encoding runs after both
 * locks are released.
 */
#include "mic_capture/stop_capture.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "mic_capture/calibration_files.hpp"

namespace mic_capture {
namespace {

// Shifting gives the same byte order on any host: 1.0f has the bits 0x3F800000 and goes out as 00
// 00 80 3F.
template <class Word>
void put_le(shell::Bytes& out, Word word) {
  for (std::size_t i = 0; i < sizeof(Word); ++i) out.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

}  // namespace

double start_estimate_ms(std::vector<double> estimates, double fallback) {
  if (estimates.empty()) return fallback;
  const auto middle = estimates.begin() + static_cast<std::ptrdiff_t>(estimates.size() / 2);
  // Places only the middle element, without a full sort: 30, 10, 20, 40 has index 2 and gives 30.
  std::nth_element(estimates.begin(), middle, estimates.end());
  return *middle;
}

shell::Bytes mic_capture_result_bytes(double start_ms, double sample_rate, std::span<const float> samples) {
  shell::Bytes out;
  out.reserve(16 + 4 * samples.size());
  put_le(out, std::bit_cast<std::uint64_t>(start_ms));
  put_le(out, std::bit_cast<std::uint64_t>(sample_rate));
  for (float s : samples) put_le(out, std::bit_cast<std::uint32_t>(s));
  return out;
}

shell::Result<shell::Bytes> stop_mic_capture(MicCaptureState& state, bool debug,
                                             const std::filesystem::path& log_dir) {
  std::optional<MicCaptureSession> session;
  {
    std::lock_guard lock(state.mutex);
    session = std::move(state.session);
    // A moved-from optional still holds a value, so without this reset a second stop would find a
    // session with a null stream instead of answering "not recording".
    state.session.reset();
  }
  if (!session) return shell::fail("not recording");
  // Stops the capture; no callback runs after this.
  session->stream.reset();

  std::vector<float> samples;
  std::vector<double> estimates;
  std::optional<double> first;
  double sample_rate = 0;
  {
    std::lock_guard lock(session->buffer->mutex);
    if (session->buffer->poisoned) return shell::fail(kPoisonedLock);
    samples = std::move(session->buffer->captured_samples);
    estimates = std::move(session->buffer->start_estimates_ms);
    first = session->buffer->first_estimate_ms;
    sample_rate = session->buffer->sample_rate;
  }
  // Without a first estimate there is no start time to report, not even as the fallback.
  if (!first) return shell::fail("nomic");
  const double start_ms = start_estimate_ms(std::move(estimates), *first);
  if (debug) write_calibration_wav(log_dir, samples, sample_rate);
  return mic_capture_result_bytes(start_ms, sample_rate, samples);
}

}  // namespace mic_capture
