/*
 * Turns a stream of levels into onsets, one frame per feed() call: the onset being measured is
 * updated first and the new level tested after, so the call that completes one onset can also open
 * the next.
 */
#include "timing_rig/onset_detector.hpp"

#include <algorithm>

namespace timing_rig {

OnsetDetector::OnsetDetector(float threshold, std::int64_t quiet_frames, std::int64_t measure_frames,
                             std::int64_t start_frames)
    : threshold_(threshold),
      quiet_frames_(quiet_frames),
      measure_frames_(measure_frames),
      start_frames_(start_frames) {}

std::optional<Onset> OnsetDetector::feed(float level) {
  std::optional<Onset> done;
  if (pending_) {
    pending_->peak = std::max(pending_->peak, level);
    if (frame_ <= pending_start_until_) pending_->start = std::max(pending_->start, level);
    if (frame_ >= pending_until_) {
      done = pending_;
      pending_.reset();
    }
  }
  if (level < threshold_) {
    ++quiet_run_;
    // the start of a quiet run is still the last sound's tail, passing zero
    if (quiet_run_ > quiet_frames_ / 4) quiet_peak_ = std::max(quiet_peak_, level);
  } else {
    // A crossing while another onset is being measured opens nothing, yet it still ends the quiet
    // run below.
    if (quiet_run_ >= quiet_frames_ && !pending_) {
      noise_floor_ = std::max(noise_floor_, quiet_peak_);
      const float rise = level - previous_;
      // With threshold 0.01, levels 0.008 at frame 201 and 0.012 at frame 202 give 0.002 / 0.004 =
      // 0.5, so the onset is at 201.5.
      const double fraction = rise > 0.0F ? static_cast<double>((threshold_ - previous_) / rise) : 1.0;
      pending_ = Onset{static_cast<double>(frame_ - 1) + fraction, level, level};
      pending_until_ = frame_ + measure_frames_;
      pending_start_until_ = frame_ + start_frames_;
    }
    quiet_run_ = 0;
    quiet_peak_ = 0.0F;
  }
  previous_ = level;
  ++frame_;
  return done;
}

}  // namespace timing_rig
