#pragma once
#include <cstdint>
#include <deque>
#include <optional>

namespace audio_device {

// Maps the index of a recorded sample onto the host's monotonic clock. Each
// chunk is stamped when it arrives, late by however long the sound server and
// the scheduler kept it; the least delayed arrivals of a recent window say
// when a sample was recorded. The window lets the mapping follow a sound card
// whose clock drifts against the host's.
//
// "Least delayed" is a low share of the window's arrivals rather than its one
// earliest: now and then a sink renders a few milliseconds ahead in a burst
// (when a stream starts, say), and those chunks arrive early.
class SampleClock {
 public:
  explicit SampleClock(double sample_rate, double window_ms = 2000.0, double early_share = 0.05);

  // The samples before end_index (counted from the recording's first) had all
  // arrived at arrived_ms.
  void chunk_arrived(std::int64_t end_index, double arrived_ms);

  // When the sample was recorded, in ms of the host's monotonic clock; empty
  // before the first chunk.
  std::optional<double> time_of(std::int64_t index) const;

  double sample_rate() const { return rate_; }

 private:
  struct Arrival {
    double arrived_ms;
    double offset_ms;  // arrival less the chunk's end on the recording's own clock
  };

  double rate_;
  double window_ms_;
  double early_share_;
  std::deque<Arrival> arrivals_;  // the window's, oldest first
};

}  // namespace audio_device
