#pragma once

#include <cstdint>
#include <optional>

namespace timing_rig {

struct Onset {
  // Position (in frames, with fraction) where the level first reached the threshold.
  double frame;
  // Largest level of the frame that crossed and the measuring frames after it.
  float peak;
  // Largest level of the frame that crossed and the `start_frames` after it:
  // a sound that fades in starts near silence, one cut in starts loud.
  float start;
};

// Finds where a sound starts after silence: the first frame whose level
// reaches `threshold` after at least `quiet_frames` frames below it. The
// crossing is placed between two frames by linear interpolation. An onset is
// reported once `measure_frames` more frames have been seen, with its peak.
class OnsetDetector {
 public:
  OnsetDetector(float threshold, std::int64_t quiet_frames, std::int64_t measure_frames,
                std::int64_t start_frames = 0);

  // Feeds the next frame's level (absolute value); answers an onset whose
  // measuring time ended with this frame.
  std::optional<Onset> feed(float level);

  // Largest level seen during silence that was long enough to precede an
  // onset, leaving out its first quarter (the tail of the sound before).
  float noise_floor() const { return noise_floor_; }

 private:
  float threshold_;
  std::int64_t quiet_frames_;
  std::int64_t measure_frames_;
  std::int64_t start_frames_;
  std::int64_t frame_ = 0;
  std::int64_t quiet_run_ = 0;
  float previous_ = 0.0F;
  float quiet_peak_ = 0.0F;
  float noise_floor_ = 0.0F;
  std::optional<Onset> pending_;
  std::int64_t pending_until_ = 0;
  std::int64_t pending_start_until_ = 0;
};

}  // namespace timing_rig
