#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace shell {

// The system's text for an errno value: "message (os error N)".
std::string os_error_text(int error_number);

// Replaces `path` whole: writes a unique sibling temp file, flushes it,
// renames it over the target and flushes the folder, so readers (and a
// restart after a crash or power loss) see the old file or the new one.
// The temp file is removed when any step fails.
Result<void> replace_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// The same replacement through a temp path the caller names (it must be in
// the target's folder). Failures say whether the new bytes never reached
// disk (`write`) or whether they did but could not be put in place or made
// durable there (`commit`); the temp file is left as it is.
enum class ReplaceStep { write, commit };
struct ReplaceFailure {
  ReplaceStep step;
  std::string text;
};
std::expected<void, ReplaceFailure> replace_file_through(const std::filesystem::path& path,
                                                         const std::filesystem::path& temp,
                                                         std::string_view bytes);

// Creates `dir` and any missing parents, flushing every folder that gains a
// new entry, so the new folders survive a crash with the files put in them.
Result<void> create_directories_durably(const std::filesystem::path& dir);

Result<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace shell
