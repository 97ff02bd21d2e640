#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
  // The best stars of each level (1 to 10) of each game, from the rounds
  // played in level mode: the level map. Games without a starred level are
  // left out.
  std::map<std::string, std::array<int, 10>> level_stars;
  // Rounds with a level (a `rhythmLevel` number but 0), whatever their stars:
  // without any, the leaderboard's first choices need no level round read.
  std::uint64_t level_rounds = 0;
};

// A record of the log that started later than every record before it, and
// where its line starts: every record before it started before its start, so
// a read of the records since an instant at or after it may begin at its line
// instead of the log's start.
struct StartMark {
  std::int64_t ms = 0;  // kUnknownStart when the page may read its start otherwise
  std::uint64_t offset = 0;
  bool operator==(const StartMark&) const = default;
};

// A start time the host does not read as the page does: later than any time,
// so such a record is always among those read and the page decides.
inline constexpr std::int64_t kUnknownStart = INT64_MAX;

// A record becomes a mark only a day or more after the last mark: a read since
// an instant then begins at most a day's records early (the page filters them
// by their start anyway), and the summary, written whole on every save, gains
// a mark per day of training instead of one per record.
inline constexpr std::int64_t kStartMarkSpacingMs = 24 * 60 * 60 * 1000;

struct TrainingSummary {
  std::uint64_t log_bytes = 0;  // the log's length these totals cover
  shell::json last_id;          // the `id` of the log's last record then (null: none)
  std::map<std::string, ParticipantTotals> participants;
  std::vector<StartMark> start_marks;        // in log order, each the spacing or more after the one before
  std::optional<std::int64_t> latest_start;  // of every record folded (none before the first)

  // Adds the record (a JSON object) of the line that starts at `offset`.
  void fold(const shell::json& session, std::uint64_t offset);
  // Where the records that may have started at or after `since_ms` begin: the
  // line of the last mark at or before it, less than the spacing before it
  // (else the next mark's line); `log_bytes` when no record is left to read.
  std::uint64_t first_byte_since(double since_ms) const;
  // {participantId: {rounds, accuracy, tappedCount, medianAbsoluteError, tendency}, or null when inexact}
  shell::json figures() const;
  // {participantId: {task: [stars of levels 1..10]}}, those with a starred level
  shell::json levels() const;
  // {participantId: how many rounds with a level}, those with any
  shell::json level_rounds() const;

  shell::json to_json() const;
  // Nothing when the value is not a summary this version wrote.
  static std::optional<TrainingSummary> from_json(const shell::json& value);
};

// JavaScript's Math.round: halves go up.
double js_round(double value);

}  // namespace app
