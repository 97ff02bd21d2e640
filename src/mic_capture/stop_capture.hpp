#pragma once
#include <filesystem>
#include <span>
#include <vector>

#include "mic_capture/mic_capture_state.hpp"
#include "shell/invoke.hpp"

namespace mic_capture {

// The median start estimate: the element at k/2 of the sorted estimates (the
// upper middle one for an even count); `fallback` when there are none.
double start_estimate_ms(std::vector<double> estimates, double fallback);

// Little-endian: f64 start estimate, f64 sample rate, then each f32 sample.
shell::Bytes mic_capture_result_bytes(double start_ms, double sample_rate, std::span<const float> samples);

// Ends the recording and answers its result bytes; with `debug` it also
// keeps the recording as the calibration WAV file in `log_dir`.
shell::Result<shell::Bytes> stop_mic_capture(MicCaptureState& state, bool debug,
                                             const std::filesystem::path& log_dir);

}  // namespace mic_capture
