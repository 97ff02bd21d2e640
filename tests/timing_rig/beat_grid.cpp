/*
 * Turns onset times into beat positions. Until an anchor exists, add_onset() searches the earlier
 * sounds for a complete lead-in; after that it rounds each onset to the nearest position and keeps
 * the residuals of those close enough. The anchor never moves: predict() corrects it by the mean
 * of the recent residuals.
 */
#include "timing_rig/beat_grid.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace timing_rig {

BeatGrid::BeatGrid(double period_ms, int lead_in, double tolerance, std::size_t phase_onsets, double louder_anchor)
    : period_ms_(period_ms),
      lead_in_(lead_in),
      tolerance_(tolerance),
      phase_onsets_(phase_onsets),
      louder_anchor_(louder_anchor) {}

std::optional<long> BeatGrid::add_onset(double t_ms, double peak) {
  const double slack = tolerance_ * period_ms_;
  if (!anchor_) {
    // the lead-in: this onset and one a period before it, and one two periods before, ...
    int found = 1;
    bool louder = true;
    for (int k = 1; k < lead_in_; ++k) {
      const double at = t_ms - k * period_ms_;
      const auto near = std::find_if(heard_.begin(), heard_.end(), [&](const Heard& h) { return std::abs(h.t - at) <= slack; });
      if (near == heard_.end()) continue;
      ++found;
      // Only the sound one period back is compared, so a lead-in of 1 ignores loudness.
      if (k == 1 && louder_anchor_ > 1.0) louder = peak >= louder_anchor_ * near->peak;
    }
    // Kept even when it anchors nothing, since a later onset may need it as lead-in.
    heard_.push_back({t_ms, peak});
    while (heard_.front().t < t_ms - lead_in_ * period_ms_ - slack) heard_.pop_front();
    if (found < lead_in_ || !louder) return std::nullopt;
    anchor_ = t_ms;
    residuals_.push_back(0.0);
    return 0;
  }
  const double beats = (t_ms - *anchor_) / period_ms_;
  const long position = std::lround(beats);
  const double residual = t_ms - *anchor_ - static_cast<double>(position) * period_ms_;
  // With anchor 2000, period 500 and slack 75, 2502 is position 1 with residual 2, while 2250
  // rounds to 1 but is 250 off and is left out.
  if (position < 1 || std::abs(residual) > slack) return std::nullopt;
  residuals_.push_back(residual);
  if (residuals_.size() > phase_onsets_) residuals_.pop_front();
  return position;
}

double BeatGrid::predict(double position) const {
  const double phase = residuals_.empty() ? 0.0
                                          : std::accumulate(residuals_.begin(), residuals_.end(), 0.0) /
                                                static_cast<double>(residuals_.size());
  return anchor_.value_or(0.0) + position * period_ms_ + phase;
}

}  // namespace timing_rig
