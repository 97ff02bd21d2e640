#pragma once
#include <filesystem>
#include <span>

#include "shell/result.hpp"

namespace mic_capture {

// Replaces `target` as a whole: a sibling temp file is written, flushed and
// renamed over it, so a crash never leaves half a file. The error reads
// "<system message> (os error <code>)".
shell::Result<void> replace_file(const std::filesystem::path& target, std::span<const std::byte> bytes);

}  // namespace mic_capture
