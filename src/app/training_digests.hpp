#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/json.hpp"
#include "shell/result.hpp"

namespace app {

// The digests file beside an account's session log (kDigestsName): the page's
// own small object for each session, kept so a start need not read the whole
// log. The host never looks inside a digest. Line 1 is {"version", "to"},
// every further line {"to", "digest"}; `to` is the log's length in bytes the
// line was written for, and the last line's `to` is what the file covers. It
// counts only while the log is exactly that long.

// The digests in file order, as the JSON text of an array, when every line
// reads, the file holds `version` and it covers the log as it is now; the
// text "null" otherwise. With `from`, only those from the last line whose
// `to` is `from` (that line included) on: what the page has not counted yet
// past its checkpoint. "null" too when no line has that `to`; only those
// lines are read and checked.
// Without `from`, `window` picks which of them the text holds: a long
// history's page reads them a part at a time, so that no single answer
// holds it up. Only those lines and the last are checked in full then.
struct DigestsText {
  std::string text = "null";
  std::uint64_t to = 0;     // the log's length they cover, with them
  std::uint64_t total = 0;  // the digests the file holds; 0 with `from`
};
struct DigestsWindow {
  std::uint64_t skip = 0;
  std::uint64_t count = UINT64_MAX;
};
DigestsText read_digests_covering(const std::filesystem::path& dir, const std::string& version,
                                  std::optional<std::uint64_t> from = std::nullopt, DigestsWindow window = {});
inline std::string read_digests_text(const std::filesystem::path& dir, const std::string& version,
                                     std::optional<std::uint64_t> from = std::nullopt) {
  return read_digests_covering(dir, version, from).text;
}

// Replaces the file through a temp file: the header and one line a digest,
// each covering `log_bytes`. False, writing nothing, when the log is not that
// long now; an error when `digests` is not an array of objects.
shell::Result<bool> write_digests_file(const std::filesystem::path& dir, const std::string& version,
                                       std::uint64_t log_bytes, const shell::json& digests);

// The page's digest of a session it appends, made by the page's code of `version`.
struct SessionDigest {
  std::string version;
  shell::json value;
};

// After an append took the log from `before` to `after` bytes (with no torn
// line dropped): adds the digest when the file, of the digest's version,
// covered `before`. A missing, stale, damaged or other version's file stays
// as it is, never extended.
shell::Result<void> digest_after_append(const std::filesystem::path& dir, std::uint64_t before,
                                        std::uint64_t after, const SessionDigest& digest);

// Removes the file and the page's checkpoint (training_checkpoint) before the
// log is rewritten, so neither can ever seem to cover a log that merely grew
// back to their length.
shell::Result<void> remove_digests(const std::filesystem::path& dir);

}  // namespace app
