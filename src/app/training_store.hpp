#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/training_digests.hpp"
#include "app/training_log_page.hpp"
#include "app/training_summary.hpp"
#include "shell/json.hpp"
#include "shell/result.hpp"

namespace app {

// A line of a log read into memory: where it starts and its length, without the newline.
struct LineSpan {
  std::size_t start = 0;
  std::size_t size = 0;
};

// One page of an account read (TrainingFiles::read_account_lines): the answer
// with an empty session list, and the lines that hold its sessions, each a
// checked JSON object, newest first.
struct AccountLines {
  shell::json answer;
  std::string log_text;
  std::vector<LineSpan> sessions;
  std::string_view line(LineSpan span) const {
    return std::string_view(log_text).substr(span.start, span.size);
  }
};

// Training data on disk, one folder per account under <data>/training:
//   sessions.jsonl   finished sessions, oldest first, one compact JSON record a
//                    line; only ever appended to (one write + fdatasync a line)
//   meta.json        everything else of the account (participants and the other
//                    lists), replaced whole through a temp file and a rename
//   meta.prev.json   the meta file as it was before its last replacement
//   summary.json     running totals of the log for the views (training_summary),
//                    kept as sessions are appended, rebuilt when it disagrees
//   digests.jsonl    the page's own digest of each session, opaque to the host,
//                    with the log length they cover (training_digests); extended
//                    by appends that bring one, removed before the log is rewritten
//   records-checkpoint.json  what the page counted from the digests up to a
//                    length of the log (training_checkpoint), removed with them
//   sessions.damaged-<time>.jsonl  whole lines of the log that held no record,
//                    moved there by a read (damaged_log_lines)
// A crash can leave at most one torn last line (without its newline), which
// is dropped (and reported) by the next read or append.
//
// The functions are synchronous and not serialised: callers run the calls of
// one account one after another (training_commands does so per account).
class TrainingFiles {
 public:
  // Called at named points of a write; crash tests stop the process there.
  using Probe = std::function<void(std::string_view point)>;

  explicit TrainingFiles(std::filesystem::path data_dir, Probe probe = {});

  static std::filesystem::path root_dir(const std::filesystem::path& data_dir);
  // Account ids name folders: letters, digits, '-' and '_' only.
  static shell::Result<void> validate_account_id(const std::string& id);

  // Where a read of the session log starts and how much of it one answer
  // holds, so a large account crosses the bridge in bounded pieces.
  struct LogPage {
    std::uint64_t from_byte = 0;             // the start of a line, as a previous page answered
    std::uint64_t from_line = 1;             // that line's number (for error texts)
    std::optional<std::uint64_t> max_bytes;  // none: the rest of the log
    // False for a read made ahead of its request: one that would have to set
    // lines aside or drop a torn line fails instead, leaving that to the request.
    bool may_repair = true;
  };

  // An account's answer, its session lines left as the log holds them:
  // {exists, sessions (newest first), meta (object or null), tornLineDropped,
  //  setAside (damaged lines moved out of the log: {file, lines: [{line,
  //  startedAt}]}, or null), legacy (the unadopted single-user data, or
  //  null), legacyDamaged, logBytes (the log's length once the read's
  //  repairs were made; 0 without a log)}
  // With a bounded page only the sessions of that page are read (newest first
  // within it), meta and legacy only on the page at byte 0, and the answer
  // adds nextByte/nextLine (null once the log's end was reached).
  shell::Result<AccountLines> read_account_lines(const std::string& account_id, const LogPage& page) const;
  // Where the account's session log is (whether or not it exists yet).
  shell::Result<std::filesystem::path> log_path(const std::string& account_id) const;
  // A page of the log from its end, newest first (read_newest_first): what a
  // view shows without reading the whole history.
  shell::Result<shell::json> read_newest_first(const std::string& account_id,
                                               const NewestFirstQuery& query) const;
  // Appends one session and answers only after the bytes were read back from
  // the file and compared: {verified: true, tornLineDropped, logBytes (the
  // log's length after it)}. A digest (its value an object) then extends the
  // digests file when that, of its version, covered the log up to this
  // session; one that cannot be written leaves the append done and is told to
  // `digest_failed`.
  shell::Result<shell::json> append_session(
      const std::string& account_id, const shell::json& session,
      const std::optional<SessionDigest>& digest = std::nullopt,
      const std::function<void(const std::string&)>& digest_failed = {}) const;
  // The page's digests in file order (the JSON text of an array, with the log length they cover) when the
  // digests file holds `version` and covers the log as it is now; "null"
  // otherwise (missing, stale, damaged).
  // With `from`, only the digests from the last line written for a log of
  // that length on ("null" when there is none); else those `window` picks.
  shell::Result<DigestsText> read_digests(const std::string& account_id, const std::string& version,
                                          std::optional<std::uint64_t> from = std::nullopt,
                                          DigestsWindow window = {}) const;
  // Replaces the digests file with `digests` (objects) covering `log_bytes`;
  // false, writing nothing, when the log is not that long now.
  shell::Result<bool> write_digests(const std::string& account_id, const std::string& version,
                                    std::uint64_t log_bytes, const shell::json& digests) const;
  // The page's checkpoint, {to, value}, when it holds `version` and the log
  // is at least `to` bytes long now; null otherwise.
  shell::Result<shell::json> read_checkpoint(const std::string& account_id, const std::string& version) const;
  // Replaces the checkpoint with `value` counted up to `log_bytes`; false,
  // writing nothing, when the log is shorter now.
  shell::Result<bool> write_checkpoint(const std::string& account_id, const std::string& version,
                                       std::uint64_t log_bytes, const shell::json& value) const;
  // Replaces meta.json (keeping the previous one as meta.prev.json), read back and compared.
  shell::Result<shell::json> write_meta(const std::string& account_id, const shell::json& meta) const;
  // Replaces the whole account at once (install_account_folder): the session
  // log (sessions newest first, as the page holds them) and the meta file,
  // keeping the previous meta file as meta.prev.json. With adopt_legacy the
  // single-user data of an earlier version is claimed for this account first;
  // that fails when another account has claimed it.
  shell::Result<shell::json> replace_account(const std::string& account_id, const shell::json& sessions,
                                             const shell::json& meta, bool adopt_legacy) const;

  // The figures of the account's summary with the meta file ({current: true,
  // figures, meta (object or null)}), what a start needs, when it
  // covers the log as it is, else {current: false}: the caller then has the
  // summary rebuilt (summarise_account, then complete_summary).
  shell::Result<shell::json> read_summary(const std::string& account_id) const;
  // Where the records that may have started at or after `since_ms` (the
  // page's milliseconds) begin, from the summary: {current: true, fromByte,
  // logBytes}, the records being the lines between; {current: false} when the
  // summary does not cover the log as it is (rebuilt as for read_summary).
  shell::Result<shell::json> locate_since(const std::string& account_id, double since_ms) const;
  // The totals of the log as it is now; reads only, so it may run beside
  // appends (which add lines past what it read).
  shell::Result<TrainingSummary> summarise_account(const std::string& account_id) const;
  // Adds what was appended since `partial` was made and writes the summary;
  // false when the log was rewritten meanwhile (then nothing is written).
  shell::Result<bool> complete_summary(const std::string& account_id, TrainingSummary partial) const;

 private:
  shell::Result<std::filesystem::path> account_dir(const std::string& account_id) const;
  void probe(std::string_view point) const {
    if (probe_) probe_(point);
  }

  std::filesystem::path data_dir_;
  Probe probe_;
};

// The answer as compact JSON text with the session lines put in as they are:
// the whole answer, without parsing and writing each record again.
std::string encode_account_lines(const AccountLines& read);

// Parses stored JSON text; a discarded value when it is not JSON. Every read of
// the training files goes through here (one place for parsing limits).
shell::json parse_stored_json(std::string_view text);

// The file's length in bytes; 0 when there is none.
shell::Result<std::uint64_t> log_length(const std::filesystem::path& log_path);

// Byte offset just past the last newline of the first `size` bytes of the
// open file (0 if none).
shell::Result<off_t> end_of_last_line(int fd, off_t size);

// A descriptor opened to read a training file, closed when it goes.
struct ReadFd {
  int fd;
  ~ReadFd() {
    if (fd >= 0) ::close(fd);
  }
};

// Exactly `size` bytes at offset `at`; a file that ends before has changed under the reader.
shell::Result<void> read_exactly(int fd, char* into, std::size_t size, std::uint64_t at);

// File names inside an account folder and the training root.
inline constexpr const char* kSessionLogName = "sessions.jsonl";
inline constexpr const char* kMetaName = "meta.json";
inline constexpr const char* kMetaBackupName = "meta.prev.json";
inline constexpr const char* kLegacyName = "legacy.json";
inline constexpr const char* kSummaryName = "summary.json";
inline constexpr const char* kDigestsName = "digests.jsonl";
inline constexpr const char* kRecordsCheckpointName = "records-checkpoint.json";
// A read that found the log shorter or otherwise other than it began.
inline constexpr const char* kLogChanged = "训练记录文件在读取期间已改变";
// A page read ahead that found a damaged or torn line (never shown: the request reads it again).
inline constexpr const char* kLogNeedsRepair = "训练记录文件需要修复";

}  // namespace app
