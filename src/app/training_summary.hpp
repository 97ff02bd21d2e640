#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "shell/json.hpp"

namespace app {

// Running totals of an account's session log, per participant, from which
// the figures home shows come out exactly as the page computes them over the
// whole history. Folded one session at a time, oldest first, so the host
// keeps them as it appends instead of reading the log again.
//
// The median of the absolute timing errors is exact without the errors
// themselves: the page rounds it half up, so an error only needs its rounded
// value's bucket, and the mean of two middle errors from different buckets
// needs only the largest of the lower bucket and the smallest of the upper.
struct ErrorBucket {
  std::uint64_t count = 0;
  double min = 0;
  double max = 0;
};

struct ParticipantTotals {
  std::uint64_t rounds = 0;  // beat-game rounds but assessments (the home count)
  std::uint64_t trials = 0;  // the beat trials of those rounds, drive rounds aside
  std::uint64_t correct = 0;
  std::uint64_t tapped = 0;
  std::uint64_t early = 0;
  std::uint64_t late = 0;
  std::map<double, ErrorBucket> abs_errors;  // by the rounded absolute error
  // A trial whose timing the page reads as not-a-number (or a record it cannot
  // read at all): its figures are then left to the page's own count.
  bool inexact = false;
};

struct TrainingSummary {
  std::uint64_t log_bytes = 0;  // the log's length these totals cover
  shell::json last_id;          // the `id` of the log's last record then (null: none)
  std::map<std::string, ParticipantTotals> participants;

  // Adds one line's record of the log (a JSON object).
  void fold(const shell::json& session);
  // {participantId: {rounds, accuracy, tappedCount, medianAbsoluteError, tendency}, or null when inexact}
  shell::json figures() const;

  shell::json to_json() const;
  // Nothing when the value is not a summary this version wrote.
  static std::optional<TrainingSummary> from_json(const shell::json& value);
};

// JavaScript's Math.round: halves go up.
double js_round(double value);

}  // namespace app
