/*
 * Sorts the lines of a session log into those that hold a JSON object and those that do not, and
 * moves the latter to a time-stamped file. The sorting is done in memory; the disk is then changed
 * in a fixed order: damaged lines stored, digests removed, log replaced. An error at one step
 * returns before the next, so the log keeps its lines until their copy has been synced.
 */
#include "app/damaged_log_lines.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

#include "app/private_files.hpp"
#include "app/training_digests.hpp"
#include "app/training_store.hpp"
#include "shell/file_io.hpp"
#include "shell/json_text.hpp"

namespace app {
namespace fs = std::filesystem;
using shell::fail;
using shell::Result;

namespace {

// The start time in what is left of a record, so the user can tell which
// round it was; only plain time characters are taken.
std::string started_at_in(std::string_view line) {
  constexpr std::string_view kKey = "\"startedAt\"";
  const auto key = line.find(kKey);
  if (key == std::string_view::npos) return {};
  // The line is not valid JSON, so the value is searched for by hand: blanks and colons after the
  // key are skipped, and a quote must follow.
  auto at = line.find_first_not_of(" \t:", key + kKey.size());
  if (at == std::string_view::npos || line[at] != '"') return {};
  // at moves past the opening quote first, so the search finds the closing one. A value cut off
  // before its closing quote counts as unreadable and gives an empty string.
  const auto end = line.find('"', ++at);
  if (end == std::string_view::npos || end - at > 40) return {};
  const std::string_view value = line.substr(at, end - at);
  const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '.' || c == 'T' || c == 'Z' || c == '+';
  });
  return plain ? std::string(value) : std::string();
}

// The stamp has whole seconds, such as 20240501T080000Z. Two calls within one second therefore
// give the same file name, and append_durably adds to the file already there.
std::string utc_stamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  ::gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

Result<void> append_durably(const fs::path& path, std::string_view bytes) {
  // O_EXCL makes this open succeed only for a new file, which tells whether the directory must be
  // synced later. If it fails, the plain append open below either finds the existing file or
  // reports the error.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  const bool created = fd >= 0;
  const int out = created ? fd : ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (out < 0) return fail(shell::os_error_text(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{out};
  while (!bytes.empty()) {
    const ssize_t n = ::write(out, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so it is reported as a full disk instead of looping
    // forever.
    if (n <= 0) return fail(shell::os_error_text(n < 0 ? errno : ENOSPC));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // The bytes must be on disk before this returns, because the caller goes on to drop the same
  // lines from the log.
  if (::fdatasync(out) != 0) return fail(shell::os_error_text(errno));
  if (created) sync_dir(path.parent_path());
  return {};
}

}  // namespace

bool is_log_record(const shell::json& parsed) { return !parsed.is_discarded() && parsed.is_object(); }

bool is_log_record_text(std::string_view line) { return shell::is_json_object_text(line); }

Result<SetAsideLines> set_aside_damaged_lines(const fs::path& log_path, std::uint64_t from_byte,
                                              std::uint64_t from_line) {
  auto text = shell::read_whole_file(log_path);
  if (!text) return fail(text.error());
  // The log is shorter than the position the caller measured. An offset equal to the size is
  // accepted and finds no lines.
  if (from_byte > text->size()) return fail("训练记录文件在读取期间已改变");
  SetAsideLines out;
  // Everything before from_byte is kept without being examined.
  std::string kept = text->substr(0, static_cast<std::size_t>(from_byte));
  std::string damaged;
  std::uint64_t number = from_line;
  for (std::size_t start = static_cast<std::size_t>(from_byte); start < text->size(); ++number) {
    const std::size_t newline = text->find('\n', start);
    if (newline == std::string::npos) {
      kept.append(*text, start);
      break;
    }
    const std::string_view line(text->data() + start, newline + 1 - start);
    // The size includes the newline, so a size of 1 is an empty line, which stays in the log. The
    // newline is cut off only for the check; the copied line keeps it.
    if (line.size() > 1 && !is_log_record_text(std::string_view(line).substr(0, line.size() - 1))) {
      damaged.append(line);
      out.lines.push_back({number, started_at_in(line)});
    } else {
      kept.append(line);
    }
    start = newline + 1;
  }
  // With nothing damaged no file is touched, and out.file stays empty.
  if (out.lines.empty()) return out;
  out.file = log_path.parent_path() / (std::string(kDamagedLinesPrefix) + utc_stamp() + ".jsonl");
  if (auto kept_aside = append_durably(out.file, damaged); !kept_aside) return fail(kept_aside.error());
  // The digests go before the log changes: if removing them fails, the log is still the one they
  // describe.
  if (auto removed = remove_digests(log_path.parent_path()); !removed) return fail(removed.error());
  if (auto rewritten = shell::replace_file_atomically(log_path, kept); !rewritten)
    return fail(rewritten.error());
  return out;
}

}  // namespace app
