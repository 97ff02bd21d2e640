#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace shell {

// The system's text for an errno value: "message (os error N)".
std::string os_error_text(int error_number);

// Creates or truncates `path`, writes all of `bytes` and flushes them to disk.
Result<void> write_synced(const std::filesystem::path& path, std::string_view bytes);

// Replaces `path` whole: writes a unique sibling temp file, flushes it and
// renames it over the target, so readers see the old file or the new one.
Result<void> replace_file_atomically(const std::filesystem::path& path, std::string_view bytes);

Result<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace shell
