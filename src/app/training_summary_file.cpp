/*
 * Keeps the saved summary of an account's session log in step with the log, so its totals can be
 * had without a pass over the whole history. A summary counts as current when its byte length
 * equals the log's and the id of the log's last line equals the one it recorded. An append carries
 * a matching summary forward by one record; in other cases a pass over the log's lines can rebuild
 * it. That pass only returns the totals, so storing them takes a separate call.
 */
#include "app/training_summary_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "app/damaged_log_lines.hpp"
#include "app/training_store.hpp"
#include "shell/file_io.hpp"

namespace app {
namespace fs = std::filesystem;
using shell::fail;
using shell::json;
using shell::Result;

namespace {

// What the summary remembers of a line: its record's id, or that it held none.
json id_of_line(std::string_view line) {
  json record = parse_stored_json(line);
  // This marker has to equal the one summarise_log leaves in last_id, or a log ending in such a
  // line would never match its summary.
  if (!is_log_record(record)) return json{{"unreadable", true}};
  const auto id = record.find("id");
  return id == record.end() ? json(nullptr) : *id;
}

}  // namespace

// An empty optional means `end` does not fit the log, while a held null is a real answer, equal to
// the last_id of an empty summary. With a log of one 10-byte record and its newline, `end` 11
// finds the newline at byte 10 and the line's start at 0, and reads 10 bytes.
Result<std::optional<json>> log_id_at(const fs::path& log_path, std::uint64_t end) {
  if (end == 0) return std::optional<json>(json(nullptr));
  ReadFd file{::open(log_path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0)
    return errno == ENOENT ? Result<std::optional<json>>(std::nullopt) : fail(shell::os_error_text(errno));
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return fail(shell::os_error_text(errno));
  if (end > static_cast<std::uint64_t>(st.st_size)) return std::optional<json>();
  char last = 0;
  if (auto ok = read_exactly(file.fd, &last, 1, end - 1); !ok) return fail(ok.error());
  if (last != '\n') return std::optional<json>();
  auto start = end_of_last_line(file.fd, static_cast<off_t>(end - 1));
  if (!start) return fail(start.error());
  std::string line(static_cast<std::size_t>(end - 1 - static_cast<std::uint64_t>(*start)), '\0');
  if (auto ok = read_exactly(file.fd, line.data(), line.size(), static_cast<std::uint64_t>(*start)); !ok)
    return fail(ok.error());
  return std::optional<json>(id_of_line(line));
}

Result<std::optional<TrainingSummary>> read_current_summary(const fs::path& dir) {
  const fs::path path = dir / kSummaryName;
  const fs::path log_path = dir / kSessionLogName;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    // An account without a log has nothing to count.
    if (!fs::exists(log_path, ec) && !ec) return std::optional<TrainingSummary>(TrainingSummary{});
    return std::optional<TrainingSummary>();
  }
  auto text = shell::read_whole_file(path);
  if (!text) return fail(text.error());
  auto summary = TrainingSummary::from_json(parse_stored_json(*text));
  if (!summary) return std::optional<TrainingSummary>();
  const auto size = fs::file_size(log_path, ec);
  if (ec) {
    // No log: the summary counts only when it covers nothing.
    return summary->log_bytes == 0 ? summary : std::optional<TrainingSummary>();
  }
  if (size != summary->log_bytes) return std::optional<TrainingSummary>();
  auto id = log_id_at(log_path, summary->log_bytes);
  if (!id) return fail(id.error());
  if (!*id || **id != summary->last_id) return std::optional<TrainingSummary>();
  return summary;
}

// Walks the log in pieces up to the size seen at the start, so bytes appended meanwhile wait for a
// later call. A last line without its newline is not folded and stays outside log_bytes.
Result<TrainingSummary> summarise_log(const fs::path& log_path, TrainingSummary from) {
  ReadFd file{::open(log_path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) {
    if (errno == ENOENT && from.log_bytes == 0) return from;
    return fail(shell::os_error_text(errno));
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return fail(shell::os_error_text(errno));
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (from.log_bytes > size) return fail("训练记录文件在读取期间已改变");
  constexpr std::size_t kPiece = 1 << 20;
  // Holds the bytes read but not yet folded: at the top of each round, `at` equals log_bytes plus
  // its length. If a piece ends 30 bytes into a line, those 30 stay and the next piece is appended
  // to them.
  std::string pending;
  std::uint64_t at = from.log_bytes;
  while (at < size) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size - at));
    const std::size_t old = pending.size();
    pending.resize(old + want);
    if (auto ok = read_exactly(file.fd, pending.data() + old, want, at); !ok) return fail(ok.error());
    at += want;
    std::size_t start = 0;
    for (std::size_t newline; (newline = pending.find('\n', start)) != std::string::npos;
         start = newline + 1) {
      json record = parse_stored_json(std::string_view(pending.data() + start, newline - start));
      if (is_log_record(record))
        from.fold(record, from.log_bytes);
      else
        from.last_id = json{{"unreadable", true}};
      from.log_bytes += newline + 1 - start;
    }
    pending.erase(0, start);
  }
  return from;
}

Result<void> write_summary(const fs::path& dir, const TrainingSummary& summary) {
  return shell::replace_file_atomically(dir / kSummaryName, summary.to_json().dump());
}

void summary_after_append(const fs::path& dir, std::uint64_t offset, std::uint64_t line_bytes,
                          const json& session) {
  const fs::path path = dir / kSummaryName;
  std::error_code ec;
  std::optional<TrainingSummary> summary;
  if (offset == 0 && !fs::exists(path, ec) && !ec) {
    summary = TrainingSummary{};  // the log's first record
  } else {
    auto text = shell::read_whole_file(path);
    if (!text) return;
    summary = TrainingSummary::from_json(parse_stored_json(*text));
  }
  if (!summary || summary->log_bytes != offset) return;
  // The new line is already in the log, so the id is looked up at `offset`, where the line before
  // it ends.
  auto id = log_id_at(dir / kSessionLogName, offset);
  if (!id || !*id || **id != summary->last_id) return;
  summary->fold(session, offset);
  // line_bytes has to include the newline, since log_id_at accepts only an offset just past one.
  summary->log_bytes = offset + line_bytes;
  // A failed write leaves the old file, which no longer matches the log: rebuilt on the next read.
  (void)write_summary(dir, *summary);
}

}  // namespace app
