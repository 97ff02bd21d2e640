#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "shell/json.hpp"
#include "shell/result.hpp"

namespace app {

// The checkpoint file beside an account's session log (kRecordsCheckpointName):
// what the page worked out from its digests for the log up to `to` bytes, so
// a start asks only for the digests after that (read_digests_text with
// `from`). The host never looks inside the value. One object:
// {"version", "to", "value"}. The log's first `to` bytes change only when it
// is rewritten, and remove_digests removes the file first.

// {to, value} when the file reads, holds `version` and the log is at least
// `to` bytes long now; null otherwise (missing, damaged, stale). An error
// only when the files cannot be read.
shell::Result<shell::json> read_checkpoint_file(const std::filesystem::path& dir, const std::string& version);

// Replaces the file through a temp file. False, writing nothing, when the log
// is shorter than `log_bytes` now.
shell::Result<bool> write_checkpoint_file(const std::filesystem::path& dir, const std::string& version,
                                          std::uint64_t log_bytes, const shell::json& value);

}  // namespace app
