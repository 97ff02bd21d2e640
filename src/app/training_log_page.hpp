#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/json.hpp"
#include "shell/result.hpp"

namespace app {

// One page of a session log read from its end towards its start, newest
// record first, so a view shows the latest rounds without the log's length
// mattering. Read only: damaged lines are skipped here (the whole read sets
// them aside) and a torn last line is left to the next append or whole read.
struct NewestFirstQuery {
  std::optional<std::uint64_t> before_byte;  // a line's start, as `next_before` answered; none: the log's end
  std::uint64_t after_byte = 0;              // a line's start: the lines before it are not read
  std::uint64_t limit = 50;                  // records at most
  std::optional<std::string> participant_id;  // only this participant's records
  std::optional<std::string> task;            // only records of this task
  std::optional<std::string> id;              // only the records of this id (one round, looked up)
  bool level_rounds = false;                  // only records with a level (a `rhythmLevel` number but 0)
  // Only these fields of each record (those it has): an index of a long log
  // without carrying every round's trials.
  std::optional<std::vector<std::string>> fields;
  // Also answer the account's meta file ("meta", null when there is none);
  // TrainingFiles reads it, the log alone has no meta.
  bool with_meta = false;
  // How many bytes one page reads at most before it answers (fewer records
  // than `limit` then, and a `next_before` to go on from).
  std::uint64_t max_scan_bytes = 8u << 20;
};

// A round played in level mode: its `rhythmLevel` is a number but 0.
bool has_level(const shell::json& record);

// {sessions (newest first), nextBefore (the byte to continue before, or null
// at the log's start or `after_byte`)}. A missing log reads as empty.
shell::Result<shell::json> read_newest_first(const std::filesystem::path& log_path,
                                             const NewestFirstQuery& query);

}  // namespace app
