/*
 * Keeps each account as a folder with a session log, one JSON object a line and oldest first, and
 * a meta file that is replaced whole. A read takes whole lines from a byte position, checks them,
 * repairs the log if the page allows it, and answers with spans into the raw text, which
 * encode_account_lines pastes into the JSON unparsed. An append cuts off a torn tail, writes,
 * syncs and reads back before the summary and digests learn of the record. Account methods first
 * turn the id into a folder through account_dir, which rejects ids that cannot name one.
 */
#include "app/training_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <future>
#include <system_error>
#include <vector>

#include "app/account_folder.hpp"
#include "app/damaged_log_lines.hpp"
#include "app/private_files.hpp"
#include "app/safe_id.hpp"
#include "app/training_checkpoint.hpp"
#include "app/training_digests.hpp"
#include "app/training_summary_file.hpp"
#include "shell/file_io.hpp"
#include "shell/json_text.hpp"

namespace app {
namespace fs = std::filesystem;
using shell::fail;
using shell::json;
using shell::Result;

namespace {

constexpr const char* kInvalidAccountId = "训练数据账号标识无效";

// dump() without an indent escapes line breaks inside strings, so a record takes exactly one line.
// It throws on text that is not valid UTF-8, hence the try blocks around the calls.
std::string encode_line(const json& record) { return record.dump() + '\n'; }

Result<json> parse_object_file(const fs::path& path, const char* what) {
  auto text = shell::read_whole_file(path);
  if (!text) return fail(std::string("无法读取") + what + "：" + text.error());
  json parsed = parse_stored_json(*text);
  if (parsed.is_discarded()) return fail(std::string(what) + "已损坏：无法解析");
  if (!parsed.is_object()) return fail(std::string(what) + "已损坏：不是 JSON 对象");
  return parsed;
}

// The link itself is examined, not its target: a dangling link counts as present, so opening it
// fails with an error instead of passing for an account without data.
bool is_present(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Cuts an unfinished last line off the log. True when there was one.
Result<bool> drop_torn_tail(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(shell::os_error_text(errno));
  if (st.st_size == 0) return false;
  // The last byte alone tells whether the log ends in a whole line; the search backwards is needed
  // just when it is no newline.
  char last = 0;
  if (::pread(fd, &last, 1, st.st_size - 1) != 1) return fail(shell::os_error_text(errno));
  if (last == '\n') return false;
  // The length to keep ends right after the last newline: for "ab\ncd", 5 bytes long, it is 3, and
  // 0 when there is no newline at all.
  auto keep = end_of_last_line(fd, st.st_size);
  if (!keep) return fail(keep.error());
  if (::ftruncate(fd, *keep) != 0 || ::fdatasync(fd) != 0) return fail(shell::os_error_text(errno));
  return true;
}

// What parse_log found in one page. The spans are offsets into the text it was given and mean
// nothing without that text.
struct ParsedLog {
  std::vector<LineSpan> sessions;  // newest first
  bool torn = false;
  // Counted from the page's start, not the file's, up to and including the last newline; callers
  // add the page's from_byte.
  std::size_t complete_bytes = 0;
  std::uint64_t next_line = 1;
  std::optional<std::uint64_t> first_damaged_line;  // a whole line that holds no record
};

// Checking the lines is most of a long read's work, so a large page is
// checked in a few shares at once.
constexpr std::size_t kShareBytes = 1 << 20;
constexpr std::size_t kMostShares = 4;

// Whether each line holds a record (one flag a line, so shares never share one).
std::vector<char> records_among(std::string_view text, const std::vector<LineSpan>& lines) {
  // Chars and not vector<bool>, whose packed bits would make threads write to the same byte.
  std::vector<char> record(lines.size());
  const auto check = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
      record[i] = is_log_record_text(text.substr(lines[i].start, lines[i].size));
  };
  // One share for each full MiB, at least 1 and at most 4. The + 1 on the line count keeps the
  // upper bound at 1 for a text without lines, as clamp needs its bounds in order.
  const std::size_t shares =
      std::clamp<std::size_t>(text.size() / kShareBytes, 1, std::min(kMostShares, lines.size() + 1));
  // Rounded up so the shares cover every line: 1000 lines in 3 shares give 334 a share, so other
  // threads check 334 to 667 and 668 to 999 while this one checks 0 to 333.
  const std::size_t per_share = lines.size() / shares + 1;
  std::vector<std::future<void>> others;
  for (std::size_t from = per_share; from < lines.size(); from += per_share)
    others.push_back(std::async(std::launch::async, check, from, std::min(from + per_share, lines.size())));
  check(0, std::min(per_share, lines.size()));
  // get() passes on an exception thrown in a share. Should this thread's own share throw, the
  // futures' destructors still wait, so no thread outlives the locals it refers to.
  for (auto& share : others) share.get();
  return record;
}

// Only a last line without its newline is what a crash mid-append leaves
// (never acknowledged): it is dropped. A whole line that holds no record was
// acknowledged once and is set aside by the caller, never dropped.
Result<ParsedLog> parse_log(std::string_view text, std::uint64_t first_line, bool at_end) {
  ParsedLog log;
  std::vector<LineSpan> lines;  // every whole line, blank ones too
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t newline = text.find('\n', start);
    if (newline == std::string::npos) {
      // A page that stops before the file's end was cut after a newline, so a missing one here is
      // not a torn tail.
      if (!at_end) return fail(kLogChanged);
      log.torn = true;
      break;
    }
    lines.push_back({start, newline - start});
    start = newline + 1;
    log.complete_bytes = start;
  }
  const auto record = records_among(text, lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A blank line is neither a record nor damage, but it keeps its place in the line numbers.
    if (lines[i].size == 0) continue;
    if (record[i]) {
      log.sessions.push_back(lines[i]);
    } else if (!log.first_damaged_line) {
      log.first_damaged_line = first_line + i;
    }
  }
  log.next_line = first_line + lines.size();
  std::reverse(log.sessions.begin(), log.sessions.end());
  return log;
}

// at_end is true when the text reaches the end of the file as measured on opening, and false when
// more lines follow.
struct LogText {
  std::string text;
  bool at_end = false;
};

// Whole lines of the log from `from`: about `max_bytes` of them (more when a
// single line is longer), or the rest of the file.
Result<LogText> read_log_lines(const fs::path& path, std::uint64_t from, std::uint64_t max_bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(shell::os_error_text(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(shell::os_error_text(errno));
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (from > size) return fail(kLogChanged);
  // A page must begin at a line's start, so the byte before it has to be a newline; otherwise the
  // log is not the one the position came from.
  if (from > 0) {
    char before = 0;
    if (::pread(fd, &before, 1, static_cast<off_t>(from - 1)) != 1 || before != '\n')
      return fail(kLogChanged);
  }
  // At least 1, because the search below starts at within - 1, which would wrap around for 0.
  max_bytes = std::max<std::uint64_t>(max_bytes, 1);
  LogText out;
  std::uint64_t pos = from;
  constexpr std::uint64_t kStep = 64 * 1024;
  while (true) {
    if (pos >= size) {
      out.at_end = true;
      break;
    }
    // Up to the bound exactly the missing bytes are read; past it the text grows by 64 KiB at a
    // time until the long first line ends.
    const std::uint64_t room = out.text.size() < max_bytes ? max_bytes - out.text.size() : kStep;
    const std::size_t want = static_cast<std::size_t>(std::min(room, size - pos));
    const std::size_t old = out.text.size();
    out.text.resize(old + want);
    std::size_t got = 0;
    while (got < want) {
      const ssize_t n = ::pread(fd, out.text.data() + old + got, want - got, static_cast<off_t>(pos + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(shell::os_error_text(errno));
      // End of file before the measured size means the log was shortened during the read.
      if (n == 0) return fail(kLogChanged);
      got += static_cast<std::size_t>(n);
    }
    pos += want;
    if (pos >= size) {
      out.at_end = true;
      break;
    }
    // The bound alone is not enough to stop: the cut below needs a newline, and earlier pieces
    // held none if the loop got past the bound.
    if (out.text.size() >= max_bytes && out.text.find('\n', old) != std::string::npos) break;
  }
  // With max_bytes 10 and three lines of 4 bytes, 10 bytes are read, the last newline within them
  // is at 7, and 8 are kept; the next page starts at byte 8. A text that reaches the end within
  // the bound is left uncut, so parse_log can see a torn tail.
  if (!out.at_end || out.text.size() > max_bytes) {
    // Whole lines within the bound, or the first line alone when it is longer.
    const auto within = std::min<std::uint64_t>(out.text.size(), max_bytes);
    auto cut = out.text.rfind('\n', static_cast<std::size_t>(within - 1));
    if (cut == std::string::npos) cut = out.text.find('\n');
    // When the newline is the text's last byte there is nothing to trim, and at_end keeps its
    // value: a single long line that ends the file is still the last page.
    if (cut != std::string::npos && cut + 1 < out.text.size()) {
      out.text.resize(cut + 1);
      out.at_end = false;
    }
  }
  return out;
}

// Succeeds just when a new read of the path returns the same bytes, so callers can report the
// write as done.
Result<void> replace_and_verify(const fs::path& path, const std::string& bytes) {
  if (auto written = shell::replace_file_atomically(path, bytes); !written) return fail(written.error());
  auto back = shell::read_whole_file(path);
  if (!back) return fail(back.error());
  if (*back != bytes) return fail("写入后读回的内容不一致");
  return {};
}

}  // namespace

// Searches backwards in blocks of 4096 bytes and returns the offset after the last newline, or 0
// if there is none. For a size of 5000 it reads bytes 904 to 4999 first, then 0 to 903.
Result<off_t> end_of_last_line(int fd, off_t size) {
  char buffer[4096];
  off_t end = size;
  while (end > 0) {
    const off_t start = end > static_cast<off_t>(sizeof buffer) ? end - static_cast<off_t>(sizeof buffer) : 0;
    const auto want = static_cast<std::size_t>(end - start);
    if (::pread(fd, buffer, want, start) != static_cast<ssize_t>(want))
      return fail(shell::os_error_text(errno));
    for (std::size_t i = want; i > 0; --i) {
      if (buffer[i - 1] == '\n') return start + static_cast<off_t>(i);
    }
    end = start;
  }
  return 0;
}

// A missing log has length 0; any other failure to examine it is an error, so it does not pass for
// an empty log.
Result<std::uint64_t> log_length(const fs::path& log_path) {
  struct stat st {};
  if (::stat(log_path.c_str(), &st) == 0) return static_cast<std::uint64_t>(st.st_size);
  if (errno == ENOENT) return std::uint64_t{0};
  return fail(shell::os_error_text(errno));
}

// pread may return fewer bytes than asked or be interrupted, so it is repeated until the buffer is
// full. Reaching the file's end first means it is shorter than the caller measured.
Result<void> read_exactly(int fd, char* into, std::size_t size, std::uint64_t at) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, into + got, size - got, static_cast<off_t>(at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(shell::os_error_text(errno));
    if (n == 0) return fail(kLogChanged);
    got += static_cast<std::size_t>(n);
  }
  return {};
}

// A failed parse becomes a discarded value, not an error. Callers have to test for it before they
// use the result.
json parse_stored_json(std::string_view text) {
  auto parsed = shell::parse_json(text);
  return parsed ? std::move(*parsed) : json(json::value_t::discarded);
}

TrainingFiles::TrainingFiles(fs::path data_dir, Probe probe)
    : data_dir_(std::move(data_dir)), probe_(std::move(probe)) {}

fs::path TrainingFiles::root_dir(const fs::path& data_dir) { return data_dir / "training"; }

// The id is used unchanged as a folder name, so it has to pass here before a path is built from
// it. The limit of 128 counts bytes, not characters.
Result<void> TrainingFiles::validate_account_id(const std::string& id) {
  if (id.size() > 128 || !is_safe_id(id)) return fail(kInvalidAccountId);
  return {};
}

// Builds the path without looking at the disk: the folder may not exist yet, which readers take as
// no data and writers make good.
Result<fs::path> TrainingFiles::account_dir(const std::string& account_id) const {
  if (data_dir_.empty()) return fail("无法确定训练数据目录：application data folder is not set");
  if (auto ok = validate_account_id(account_id); !ok) return fail(ok.error());
  return root_dir(data_dir_) / account_id;
}

Result<fs::path> TrainingFiles::log_path(const std::string& account_id) const {
  auto dir = account_dir(account_id);
  if (!dir) return fail(dir.error());
  return *dir / kSessionLogName;
}

// Although const, this can change the log on disk: with may_repair it sets damaged lines aside and
// cuts a torn tail. Damage is dealt with before the tail, since the second read gives the
// positions that the cut relies on.
Result<AccountLines> TrainingFiles::read_account_lines(const std::string& account_id,
                                                       const LogPage& page) const {
  auto dir = account_dir(account_id);
  if (!dir) return fail(dir.error());
  AccountLines read;
  json& out = read.answer;
  // Every member has its default from the start, so early returns answer in the same shape. The
  // sessions array stays empty here; the records travel as spans in read.sessions.
  out = {{"exists", false},          {"sessions", json::array()}, {"meta", nullptr},
         {"tornLineDropped", false}, {"setAside", nullptr},       {"legacy", nullptr},
         {"legacyDamaged", false}};
  const fs::path log_path = *dir / kSessionLogName;
  const fs::path meta_path = *dir / kMetaName;
  const bool first_page = page.from_byte == 0;
  std::optional<std::uint64_t> next_byte;
  std::uint64_t next_line = page.from_line;
  if (is_present(log_path)) {
    out["exists"] = true;
    const auto read_page = [&] {
      // Without a bound the largest value stands in for one, so the rest of the file is read as a
      // single page.
      return read_log_lines(log_path, page.from_byte, page.max_bytes.value_or(UINT64_MAX));
    };
    auto text = read_page();
    if (!text) return fail("无法读取训练记录文件：" + text.error());
    auto log = parse_log(text->text, page.from_line, text->at_end);
    if (!log) return fail(log.error());
    // Checked before anything is written: a reader that may not repair gets an error of its own
    // and leaves the file as it was.
    if (!page.may_repair && (log->first_damaged_line || log->torn)) return fail(kLogNeedsRepair);
    if (log->first_damaged_line) {
      const std::string where =
          "训练记录文件已损坏：第 " + std::to_string(*log->first_damaged_line) + " 行无法读取";
      // The page's first line number goes along so that the reported lines are numbered within the
      // whole log, not within the page.
      auto aside = set_aside_damaged_lines(log_path, page.from_byte, page.from_line);
      if (!aside) return fail(where + "，也无法另存：" + aside.error());
      json lines = json::array();
      for (const auto& line : aside->lines) {
        lines.push_back({{"line", line.number},
                         {"startedAt", line.started_at.empty() ? json(nullptr) : json(line.started_at)}});
      }
      out["setAside"] = {{"file", aside->file.string()}, {"lines", std::move(lines)}};
      // Setting lines aside changed the log, so the text and spans from the first read no longer
      // fit it and both are made anew.
      text = read_page();
      if (!text) return fail("无法读取训练记录文件：" + text.error());
      log = parse_log(text->text, page.from_line, text->at_end);
      if (!log) return fail(log.error());
      // Repair is tried once; damage that is still there ends the read with the line found first.
      if (log->first_damaged_line) return fail(where);
    }
    if (log->torn) {
      const int fd = ::open(log_path.c_str(), O_WRONLY | O_CLOEXEC);
      // The page's start turns the count into a file offset: a page from byte 1000 with 33
      // complete bytes leaves a log of 1033.
      const auto keep = static_cast<off_t>(page.from_byte + log->complete_bytes);
      const bool cut = fd >= 0 && ::ftruncate(fd, keep) == 0 && ::fdatasync(fd) == 0;
      if (fd >= 0) ::close(fd);
      if (!cut) return fail("无法修复训练记录文件：" + shell::os_error_text(errno));
      out["tornLineDropped"] = true;
    }
    // The spans are offsets and not pointers, so they stay right when the string is moved.
    read.log_text = std::move(text->text);
    read.sessions = std::move(log->sessions);
    if (!text->at_end) next_byte = page.from_byte + log->complete_bytes;
    next_line = log->next_line;
  } else if (!first_page) {
    // A later page was asked for, so there was a log before; its absence is a change, not an empty
    // account.
    return fail(std::string("无法读取训练记录文件：") + kLogChanged);
  }
  // What a whole read covered, for the page's digests of it.
  const auto log_bytes = log_length(log_path);
  if (!log_bytes) return fail("无法读取训练记录文件：" + log_bytes.error());
  // Measured after any repair, so a torn piece that was cut off is not counted; 0 when there is no
  // log.
  out["logBytes"] = *log_bytes;
  // Paged reads carry these two members, null at the log's end; a whole read leaves them out.
  if (page.max_bytes) {
    out["nextByte"] = next_byte ? json(*next_byte) : json(nullptr);
    out["nextLine"] = next_byte ? json(next_line) : json(nullptr);
  }
  // Meta and legacy data go with the first page, so later pages do not read those files again.
  if (!first_page) return read;
  if (is_present(meta_path)) {
    out["exists"] = true;
    auto meta = parse_object_file(meta_path, "训练数据文件");
    if (!meta) return fail(meta.error());
    out["meta"] = std::move(*meta);
  }
  const fs::path legacy_path = root_dir(data_dir_) / kLegacyName;
  // Legacy data is offered just to an account with neither log nor meta, so it cannot cover
  // records the account already has.
  if (!out["exists"].get<bool>() && is_present(legacy_path)) {
    auto legacy = parse_object_file(legacy_path, "旧版训练数据文件");
    if (!legacy) return fail(legacy.error());
    const auto owner = legacy->find("legacyOwnerAccountId");
    // Open to an account when no owner is recorded as a string, or when it is the owner itself, as
    // after an adoption that was cut short.
    const bool open = owner == legacy->end() || !owner->is_string() || *owner == account_id;
    if (open) {
      if (auto primary = legacy->find("primary"); primary != legacy->end()) out["legacy"] = *primary;
      out["legacyDamaged"] = legacy->value("damaged", false);
    }
  }
  return read;
}

std::string encode_account_lines(const AccountLines& read) {
  // The answer's members as usual, the session lines as the log holds them.
  std::string out = "{";
  out.reserve(read.log_text.size() + 4096);
  for (const auto& [key, value] : read.answer.items()) {
    // The opening brace is the first byte, so a greater length means a member has been written and
    // a comma is due.
    if (out.size() > 1) out += ',';
    out += shell::encode_json(key) + ':';
    if (key != "sessions") {
      out += shell::encode_json(value);
      continue;
    }
    out += '[';
    for (std::size_t i = 0; i < read.sessions.size(); ++i) {
      if (i > 0) out += ',';
      // The line is already JSON and was checked by parse_log, so it goes in as it stands, without
      // being parsed and encoded again.
      out += read.line(read.sessions[i]);
    }
    out += ']';
  }
  return out + '}';
}

Result<json> TrainingFiles::read_newest_first(const std::string& account_id,
                                              const NewestFirstQuery& query) const {
  auto dir = account_dir(account_id);
  if (!dir) return fail(dir.error());
  // The app:: is needed: the plain name would find this member function, which hides the free one.
  auto page = app::read_newest_first(*dir / kSessionLogName, query);
  if (!page) return fail("无法读取训练记录文件：" + page.error());
  if (query.with_meta) {
    // What the whole read's first page answers, for a reader that never reads the log whole.
    (*page)["meta"] = nullptr;
    if (const fs::path meta_path = *dir / kMetaName; is_present(meta_path)) {
      auto meta = parse_object_file(meta_path, "训练数据文件");
      if (!meta) return fail(meta.error());
      (*page)["meta"] = std::move(*meta);
    }
  }
  return page;
}

// Returns success once the record has been synced and read back. Summary and digests follow from
// the log, so a digest that cannot be added is reported through digest_failed and does not fail
// the append.
Result<json> TrainingFiles::append_session(
    const std::string& account_id, const json& session, const std::optional<SessionDigest>& digest,
    const std::function<void(const std::string&)>& digest_failed) const {
  auto dir = account_dir(account_id);
  if (!dir) return fail(dir.error());
  if (!session.is_object()) return fail("训练记录格式无效");
  if (digest && !digest->value.is_object()) return fail("训练摘要格式无效");
  std::string line;
  // Encoded before the disk is touched, so a record that cannot be encoded creates no folder and
  // changes no log.
  try {
    line = encode_line(session);
  } catch (const json::exception& e) {
    return fail(std::string("无法编码训练记录：") + e.what());
  }
  if (auto made = make_private_dirs(*dir); !made) return fail("无法创建训练数据目录：" + made.error());
  const fs::path log_path = *dir / kSessionLogName;
  // Looked up before the open, as O_CREAT makes the file and would hide that it is new.
  const bool created = !is_present(log_path);
  const int fd = ::open(log_path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return fail("无法打开训练记录文件：" + shell::os_error_text(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (created) sync_dir(*dir);
  // Must come before the write: appended to a torn piece, the new record would form one damaged
  // line with it.
  auto torn = drop_torn_tail(fd);
  if (!torn) return fail("无法修复训练记录文件：" + torn.error());
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail("无法读取训练记录文件：" + shell::os_error_text(errno));
  // O_APPEND writes at the file's end, so this is where the record will start. The rollback, the
  // read-back and the summary all use it.
  const off_t offset = st.st_size;
  probe("append:before-write");
  ssize_t written;
  // Repeated just when a signal came before any byte was written. A short write is not continued
  // but undone below.
  do {
    written = ::write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  // Saved at once, because ftruncate may overwrite errno.
  const int write_error = errno;
  if (written != static_cast<ssize_t>(line.size())) {
    // A short or failed write must not leave a partial line behind.
    (void)::ftruncate(fd, offset);
    // A short write sets no errno, so it is reported as a full disk.
    return fail("训练记录写入失败：" + shell::os_error_text(written < 0 ? write_error : ENOSPC));
  }
  probe("append:before-sync");
  // A record that may not have reached the disk is not acknowledged, so it is taken off again.
  if (::fdatasync(fd) != 0) {
    const int sync_error = errno;
    (void)::ftruncate(fd, offset);
    return fail("训练记录写入失败：" + shell::os_error_text(sync_error));
  }
  probe("append:before-verify");
  // Read back through a fresh descriptor: what the file holds, not what we sent.
  const int check = ::open(log_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (check < 0) return fail("训练记录写入后无法读回：" + shell::os_error_text(errno));
  std::string back(line.size(), '\0');
  const ssize_t got = ::pread(check, back.data(), back.size(), offset);
  ::close(check);
  if (got != static_cast<ssize_t>(line.size()) || back != line) return fail("训练记录写入后读回的内容不一致");
  probe("append:verified");
  // Called after the check, so the summary does not count a record whose append is reported as
  // failed.
  summary_after_append(*dir, static_cast<std::uint64_t>(offset), line.size(), session);
  // A dropped torn line shortened the log the digests may have covered: they are stale then.
  const auto before = static_cast<std::uint64_t>(offset);
  if (digest && !*torn) {
    if (auto added = digest_after_append(*dir, before, before + line.size(), *digest);
        !added && digest_failed)
      digest_failed(added.error());
  }
  // logBytes is where the next record will start: an offset of 1033 and a line of 50 bytes give
  // 1083.
  return json{{"verified", true}, {"tornLineDropped", *torn}, {"logBytes", before + line.size()}};
}

// The old meta is copied to the backup before the new one replaces it, so a failed replacement
// leaves the former content in the backup. Success is answered with JSON null.
Result<json> TrainingFiles::write_meta(const std::string& account_id, const json& meta) const {
  auto dir = account_dir(account_id);
  if (!dir) return fail(dir.error());
  if (!meta.is_object()) return fail("训练数据格式无效");
  std::string bytes;
  try {
    bytes = meta.dump();
  } catch (const json::exception& e) {
    return fail(std::string("无法编码训练数据：") + e.what());
  }
  if (auto made = make_private_dirs(*dir); !made) return fail("无法创建训练数据目录：" + made.error());
  const fs::path meta_path = *dir / kMetaName;
  if (is_present(meta_path)) {
    // Copied as bytes without parsing, so even a meta file that no longer parses is kept in the
    // backup.
    auto previous = shell::read_whole_file(meta_path);
    if (!previous) return fail("无法读取训练数据文件：" + previous.error());
    probe("meta:before-backup");
    if (auto kept = shell::replace_file_atomically(*dir / kMetaBackupName, *previous); !kept) {
      return fail("训练数据备份写入失败：" + kept.error());
    }
  }
  probe("meta:before-replace");
  if (auto done = replace_and_verify(meta_path, bytes); !done)
    return fail("训练数据写入失败：" + done.error());
  probe("meta:replaced");
  return nullptr;
}

// Replaces log and meta together through a new account folder. All records are encoded first, so
// one bad entry fails the call before a file is changed.
Result<json> TrainingFiles::replace_account(const std::string& account_id, const json& sessions,
                                            const json& meta, bool adopt_legacy) const {
  auto dir = account_dir(account_id);
  if (!dir) return fail(dir.error());
  if (!sessions.is_array()) return fail("训练记录格式无效");
  if (!meta.is_object()) return fail("训练数据格式无效");
  AccountFolder folder;
  try {
    // Sessions arrive newest first and the log is oldest first, so they are written from the back.
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
      if (!it->is_object()) return fail("训练记录格式无效");
      folder.session_log += encode_line(*it);
    }
    folder.meta = meta.dump();
  } catch (const json::exception& e) {
    return fail(std::string("无法编码训练记录：") + e.what());
  }
  if (adopt_legacy) {
    const fs::path legacy_path = root_dir(data_dir_) / kLegacyName;
    auto legacy = parse_object_file(legacy_path, "旧版训练数据文件");
    if (!legacy) return fail(legacy.error());
    const auto owner = legacy->find("legacyOwnerAccountId");
    // A recorded owner blocks all other accounts; the owner itself may adopt again, which makes a
    // repeat after a crash possible.
    if (owner != legacy->end() && owner->is_string() && *owner != account_id) {
      return fail("旧版训练数据已由其他账号接收");
    }
    // Claimed first: a crash before the account's files exist leaves the claim
    // with this account, which adopts again on its next load.
    (*legacy)["legacyOwnerAccountId"] = account_id;
    // The claim has to be on disk before the folder is installed; otherwise two accounts could
    // adopt the same data.
    if (auto claimed = replace_and_verify(legacy_path, legacy->dump()); !claimed) {
      return fail("旧版训练数据写入失败：" + claimed.error());
    }
  }
  if (const fs::path meta_path = *dir / kMetaName; is_present(meta_path)) {
    auto previous = shell::read_whole_file(meta_path);
    if (!previous) return fail("无法读取训练数据文件：" + previous.error());
    // The current meta becomes the new folder's backup, as the folder is built from these strings
    // alone.
    folder.meta_backup = std::move(*previous);
  }
  const fs::path root = root_dir(data_dir_);
  if (auto made = make_private_dirs(root); !made) return fail("无法创建训练数据目录：" + made.error());
  // The new log's totals come from a rebuild; an old summary must not seem to cover it.
  std::error_code gone;
  // Removing a file that is not there is no error, so accounts without a summary pass. It happens
  // before the install: a crash in between leaves the old log without a summary, not a new log
  // with an old one.
  fs::remove(*dir / kSummaryName, gone);
  if (gone) return fail("训练数据写入失败：" + gone.message());
  if (auto removed = remove_digests(*dir); !removed) return fail("训练数据写入失败：" + removed.error());
  probe("replace:before-log");
  if (auto done = install_account_folder(root, account_id, folder, probe_); !done) {
    return fail("训练数据写入失败：" + done.error());
  }
  return nullptr;
}

Result<DigestsText> TrainingFiles::read_digests(const std::string& account_id, const std::string& version,
                                                std::optional<std::uint64_t> from, DigestsWindow window) const {
  auto dir = account_dir(account_id);
  if (!dir) return fail(dir.error());
  return read_digests_covering(*dir, version, from, window);
}

Result<bool> TrainingFiles::write_digests(const std::string& account_id, const std::string& version,
                                          std::uint64_t log_bytes, const json& digests) const {
  auto dir = account_dir(account_id);
  if (!dir) return fail(dir.error());
  return write_digests_file(*dir, version, log_bytes, digests);
}

Result<json> TrainingFiles::read_checkpoint(const std::string& account_id, const std::string& version) const {
  auto dir = account_dir(account_id);
  if (!dir) return fail(dir.error());
  return read_checkpoint_file(*dir, version);
}

Result<bool> TrainingFiles::write_checkpoint(const std::string& account_id, const std::string& version,
                                             std::uint64_t log_bytes, const json& value) const {
  auto dir = account_dir(account_id);
  if (!dir) return fail(dir.error());
  return write_checkpoint_file(*dir, version, log_bytes, value);
}

Result<json> TrainingFiles::read_summary(const std::string& account_id) const {
  auto dir = account_dir(account_id);
  if (!dir) return fail(dir.error());
  auto summary = read_current_summary(*dir);
  if (!summary) return fail("无法读取训练汇总：" + summary.error());
  // No summary that fits the log is an ordinary answer and not an error: "current" is false and
  // the other members are absent.
  if (!*summary) return json{{"current", false}};
  json meta = nullptr;
  if (const fs::path meta_path = *dir / kMetaName; is_present(meta_path)) {
    auto read = parse_object_file(meta_path, "训练数据文件");
    if (!read) return fail(read.error());
    meta = std::move(*read);
  }
  return json{{"current", true},
              {"figures", (*summary)->figures()},
              {"levels", (*summary)->levels()},
              {"levelRounds", (*summary)->level_rounds()},
              {"meta", std::move(meta)}};
}

// Both positions come from the same summary, so they belong together even if a record is appended
// meanwhile.
Result<json> TrainingFiles::locate_since(const std::string& account_id, double since_ms) const {
  auto dir = account_dir(account_id);
  if (!dir) return fail(dir.error());
  auto summary = read_current_summary(*dir);
  if (!summary) return fail("无法读取训练汇总：" + summary.error());
  if (!*summary) return json{{"current", false}};
  return json{{"current", true},
              {"fromByte", (*summary)->first_byte_since(since_ms)},
              {"logBytes", (*summary)->log_bytes}};
}

// Hands the totals back without storing them; complete_summary is the step that writes a summary
// file.
Result<TrainingSummary> TrainingFiles::summarise_account(const std::string& account_id) const {
  auto dir = account_dir(account_id);
  if (!dir) return fail(dir.error());
  return summarise_log(*dir / kSessionLogName);
}

// Carries a partial summary on to the log's end and stores it. False means the log no longer
// matches what the partial covered, and nothing is written then.
Result<bool> TrainingFiles::complete_summary(const std::string& account_id, TrainingSummary partial) const {
  auto dir = account_dir(account_id);
  if (!dir) return fail(dir.error());
  const fs::path log_path = *dir / kSessionLogName;
  auto id = log_id_at(log_path, partial.log_bytes);
  if (!id) return fail(id.error());
  // The id found at the partial's end must be the last one it counted; if the log was replaced
  // meanwhile, its totals would mix two logs.
  if (!*id || **id != partial.last_id) return false;
  auto whole = summarise_log(log_path, std::move(partial));
  if (!whole) return fail(whole.error());
  if (auto ok = write_summary(*dir, *whole); !ok) return fail(ok.error());
  return true;
}

}  // namespace app
