#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/json.hpp"
#include "shell/result.hpp"

namespace app {

// A whole line of a session log that holds no record (a disk fault or an
// editor damaged it) is moved out of the log into a file beside it, named
// "sessions.damaged-<UTC time>.jsonl", which is only ever appended to. The
// rest of the account then reads, and later rounds can be written.
inline constexpr std::string_view kDamagedLinesPrefix = "sessions.damaged-";

// A line of the log, parsed, holds a record when it is a JSON object.
bool is_log_record(const shell::json& parsed);
// The same told from the line's text, without building the record.
bool is_log_record_text(std::string_view line);

struct SetAsideLine {
  std::uint64_t number = 0;  // the line's number in the log as it was
  std::string started_at;    // the record's start time, when it can still be read; else empty
};

struct SetAsideLines {
  std::filesystem::path file;  // where they went
  std::vector<SetAsideLine> lines;
};

// Moves every damaged whole line from byte `from_byte` (the start of line
// `from_line`) on into the set-aside file, then rewrites the log without them.
// A last line without its newline (a torn append) stays for the reader. A
// crash in between leaves a line in both files, never in neither.
shell::Result<SetAsideLines> set_aside_damaged_lines(const std::filesystem::path& log_path,
                                                     std::uint64_t from_byte, std::uint64_t from_line);

}  // namespace app
