#pragma once
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

namespace mic_capture {

inline constexpr std::size_t kMaxStartEstimates = 4000;
inline constexpr std::size_t kReservedCaptureSamples = 480'000;  // ten seconds at 48 kHz
// About ten minutes at 48 kHz (115 MB): a capture left running stops growing
// here and keeps what it has.
inline constexpr std::size_t kMaxCapturedSamples = 600 * 48'000;

// One recording, shared by the commands and the capture thread.
struct MicCaptureBuffer {
  MicCaptureBuffer() { captured_samples.reserve(kReservedCaptureSamples); }

  std::mutex mutex;
  bool poisoned = false;  // a holder failed; later packets and stops see it
  std::optional<double> first_estimate_ms;
  std::vector<double> start_estimates_ms;
  std::vector<float> captured_samples;
  double sample_rate = 48000.0;
};

}  // namespace mic_capture
