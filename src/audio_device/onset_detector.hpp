#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace audio_device {

// Where a sound starts in a recording: the index of its first sample above
// the threshold, its loudest sample soon after (0..1), and the threshold it
// passed (which follows the background).
struct Onset {
  std::int64_t index = 0;
  float peak = 0.0f;
  float threshold = 0.0f;
  // Much softer than the loudest recent sounds: a quiet layer between the
  // beats, or a beat whose start the output lost (heard from part way in).
  bool softer = false;
};

struct OnsetSettings {
  float min_threshold = 0.004f;  // a sound must rise above this whatever the background
  float floor_factor = 4.0f;     // ... and this many times the background's level
  double floor_block_ms = 5.0;   // the background is measured as the peaks of blocks this long
  double floor_window_ms = 1000.0;
  double floor_quantile = 0.2;    // the level most blocks of the window exceed
  double quiet_ms = 40.0;         // below half the threshold this long before a new sound may start
  double rise_ms = 10.0;          // ... ending at most this long before the sound passes the threshold
  double peak_ms = 30.0;          // a sound's peak is looked for this long after its start
  float softer_fraction = 0.25f;  // a sound this much softer than the loudest recent one is marked softer
  double softer_window_ms = 2000.0;
};

// Finds the starts of the beat sounds in a recording, one sample at a time.
// A sound starts with the first sample above the threshold after a quiet
// spell; the threshold follows the background, so a steady quieter layer
// never counts. A sound much softer than the last loud ones is marked softer
// and never sets the level the next ones are compared with: it is mostly a
// quiet layer between the beats, which only the player can tell from a beat
// whose start was lost.
class OnsetDetector {
 public:
  explicit OnsetDetector(double sample_rate, OnsetSettings settings = {});

  // The next samples of the recording; appends each onset whose peak is known.
  void feed(std::span<const float> samples, std::vector<Onset>& found);

  float threshold() const { return threshold_; }

 private:
  void end_block();
  void settle(const Onset& candidate, std::vector<Onset>& found);

  OnsetSettings settings_;
  std::int64_t block_length_;
  std::size_t floor_blocks_;
  std::int64_t quiet_length_;
  std::int64_t rise_length_;
  std::int64_t peak_length_;
  std::int64_t softer_window_;

  std::int64_t index_ = 0;
  float threshold_;
  std::int64_t last_loud_ = -1;      // the last sample at half the threshold, rise_ms ago or more
  std::deque<std::int64_t> rising_;  // those since
  float block_peak_ = 0.0f;
  std::int64_t block_fill_ = 0;
  std::deque<float> block_peaks_;
  std::optional<Onset> candidate_;  // started, its peak window still open
  std::deque<Onset> recent_;        // onsets reported within the softer window
};

}  // namespace audio_device
