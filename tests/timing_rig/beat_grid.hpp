#pragma once

#include <cstddef>
#include <deque>
#include <optional>

namespace timing_rig {

// Where the beats of a round fall, from the onsets heard so far: a round
// opens with `lead_in` sounds one period apart; the last of them is the
// grid's anchor (position 0), so beat k of the round is position k + 1.
// Other sounds may come between them (the notes between the beats, when a
// distorted first click spoils the lead-in and the beats must stand in for
// it). Onsets near a whole position later keep the grid in phase; others are
// left out. With `louder_anchor` above 1, the anchor must be that much louder
// than the lead-in sound a period before it: a round whose quieter count-in
// may be heard in part anchors on its first beat.
class BeatGrid {
 public:
  BeatGrid(double period_ms, int lead_in, double tolerance = 0.15, std::size_t phase_onsets = 4,
           double louder_anchor = 0.0);

  // Answers the onset's whole position on the grid, or none when it does
  // not lie on it (or the lead-in is not complete yet). `peak` is its level.
  std::optional<long> add_onset(double t_ms, double peak = 1.0);

  bool ready() const { return anchor_.has_value(); }

  // Time of `position` (periods after the anchor, may have a fraction).
  double predict(double position) const;

  double period_ms() const { return period_ms_; }

 private:
  double period_ms_;
  int lead_in_;
  double tolerance_;
  std::size_t phase_onsets_;
  double louder_anchor_;
  struct Heard {
    double t;
    double peak;
  };
  std::deque<Heard> heard_;  // recent onsets before the anchor
  std::optional<double> anchor_;
  std::deque<double> residuals_;
};

}  // namespace timing_rig
