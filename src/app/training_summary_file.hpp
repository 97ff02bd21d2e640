#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/training_summary.hpp"
#include "shell/json.hpp"
#include "shell/result.hpp"

namespace app {

// The summary file beside an account's session log (kSummaryName). It holds
// the totals of the log's first `log_bytes` bytes, whose last record has the
// id `last_id`; it counts only while the log still ends there.

// The id of the log's record that ends at byte `end` (a line's end): null
// when `end` is 0 or the record has no id, an object {"unreadable": true}
// when the line holds no record, and nothing when `end` is not a line's end
// of the log as it is.
shell::Result<std::optional<shell::json>> log_id_at(const std::filesystem::path& log_path, std::uint64_t end);

// The summary when it covers the whole log as it is now; nothing when it is
// missing, unreadable or stale.
shell::Result<std::optional<TrainingSummary>> read_current_summary(const std::filesystem::path& dir);

// Folds the whole lines of the log from `from.log_bytes` on into `from` (a
// summary of the log up to there, or the empty one for the whole log).
shell::Result<TrainingSummary> summarise_log(const std::filesystem::path& log_path,
                                             TrainingSummary from = {});

// Replaces the summary file (the one atomic writer).
shell::Result<void> write_summary(const std::filesystem::path& dir, const TrainingSummary& summary);

// After an append of `line_bytes` bytes at byte `offset`: folds the session
// into a summary that covered the log up to `offset`, and writes it. A summary
// that did not (missing, stale) is left for a rebuild.
void summary_after_append(const std::filesystem::path& dir, std::uint64_t offset, std::uint64_t line_bytes,
                          const shell::json& session);

}  // namespace app
