#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "audio_device/onset_detector.hpp"
#include "audio_device/sample_clock.hpp"

namespace audio_device {

// A sound the program played, as the listener heard it: when it passed the
// threshold on the host's monotonic clock, its peak (0..1), the threshold,
// and whether it was much softer than the loud sounds before it.
struct OutputOnset {
  double host_ms = 0.0;
  double peak = 0.0;
  double threshold = 0.0;
  bool softer = false;
};

// Turns a recording of the sound output, chunk by chunk as it arrives, into
// onsets on the host's clock.
class OutputOnsetFinder {
 public:
  explicit OutputOnsetFinder(double sample_rate);

  // samples follow the previous chunk's; arrived_ms is when they arrived, and
  // heard_after_ms how long after being recorded they leave the speaker.
  std::vector<OutputOnset> feed(std::span<const float> samples, double arrived_ms, double heard_after_ms);

  double sample_rate() const { return clock_.sample_rate(); }

 private:
  SampleClock clock_;
  OnsetDetector detector_;
  std::int64_t next_index_ = 0;
  std::vector<Onset> found_;
};

}  // namespace audio_device
