#include "app/training_digests.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/private_files.hpp"
#include "app/training_store.hpp"
#include "shell/file_io.hpp"
#include "shell/json_text.hpp"

namespace app {
namespace fs = std::filesystem;
using shell::fail;
using shell::json;
using shell::Result;

namespace {

constexpr const char* kInvalidDigests = "训练摘要格式无效";

std::string digest_line(std::uint64_t to, const json& digest) {
  return "{\"to\":" + std::to_string(to) + ",\"digest\":" + digest.dump() + "}\n";
}

// What a line of the file covers, when it has the shape of the header or of a digest line.
std::optional<std::uint64_t> covered_by(const json& line, bool header) {
  if (!line.is_object()) return std::nullopt;
  const auto to = line.find("to");
  if (to == line.end() || !to->is_number_unsigned()) return std::nullopt;
  const auto rest = line.find(header ? "version" : "digest");
  if (rest == line.end() || !(header ? rest->is_string() : rest->is_object())) return std::nullopt;
  return to->get<std::uint64_t>();
}

struct DigestLine {
  std::uint64_t to = 0;
  std::string_view text;  // the digest, as JSON text within the line
};

// A line as digest_line writes it, its digest checked but neither parsed nor
// written again: a long history's digests are many numbers.
std::optional<DigestLine> written_digest_line(std::string_view line) {
  constexpr std::string_view kHead = "{\"to\":";
  constexpr std::string_view kDigest = ",\"digest\":";
  if (!line.starts_with(kHead) || !line.ends_with('}')) return std::nullopt;
  const auto digits_end = line.find_first_not_of("0123456789", kHead.size());
  const auto digits = digits_end == std::string_view::npos ? 0 : digits_end - kHead.size();
  if (digits == 0 || digits > 19 || (digits > 1 && line[kHead.size()] == '0')) return std::nullopt;
  if (!line.substr(digits_end).starts_with(kDigest)) return std::nullopt;
  const auto text_start = digits_end + kDigest.size();
  const auto text = line.substr(text_start, line.size() - 1 - text_start);
  if (!shell::is_json_object_text(text)) return std::nullopt;
  return DigestLine{std::stoull(std::string(line.substr(kHead.size(), digits))), text};
}

// A digest line of any shape: as written, else parsed whole, its digest
// written again into `scratch` (which the answer's text then points into).
std::optional<DigestLine> read_digest_line(std::string_view line, std::string& scratch) {
  if (const auto written = written_digest_line(line)) return written;
  const json parsed = parse_stored_json(line);
  const auto to = covered_by(parsed, false);
  if (!to) return std::nullopt;
  scratch = parsed.at("digest").dump();
  return DigestLine{*to, scratch};
}

// The bytes [start, end) of the open file.
Result<std::string> text_at(int fd, std::uint64_t start, std::uint64_t end) {
  std::string text(static_cast<std::size_t>(end - start), '\0');
  if (auto ok = read_exactly(fd, text.data(), text.size(), start); !ok) return fail(ok.error());
  return text;
}

// The first line of a file that ends with a newline, without it.
Result<std::string> first_line(int fd, std::uint64_t size) {
  std::string text;
  constexpr std::uint64_t kStep = 4096;
  for (std::uint64_t at = 0; at < size; at += kStep) {
    auto piece = text_at(fd, at, std::min(size, at + kStep));
    if (!piece) return piece;
    const auto newline = piece->find('\n');
    text += piece->substr(0, newline);
    if (newline != std::string::npos) break;
  }
  return text;
}

// What the open file covers, read from its header and last line only; nothing
// when either is not what the file's lines hold or the file is of another version.
Result<std::optional<std::uint64_t>> coverage_of(int fd, std::uint64_t size, const std::string& version) {
  if (size == 0) return std::optional<std::uint64_t>();
  char last = 0;
  if (auto ok = read_exactly(fd, &last, 1, size - 1); !ok) return fail(ok.error());
  if (last != '\n') return std::optional<std::uint64_t>();
  auto last_start = end_of_last_line(fd, static_cast<off_t>(size - 1));
  if (!last_start) return fail(last_start.error());
  const auto start = static_cast<std::uint64_t>(*last_start);
  auto header = first_line(fd, size);
  if (!header) return fail(header.error());
  const json head = parse_stored_json(*header);
  const auto from = covered_by(head, true);
  if (!from || head.at("version").get_ref<const std::string&>() != version)
    return std::optional<std::uint64_t>();
  if (start == 0) return from;
  auto tail = text_at(fd, start, size - 1);
  if (!tail) return fail(tail.error());
  const auto to = covered_by(parse_stored_json(*tail), false);
  if (!to || *to < *from) return std::optional<std::uint64_t>();
  return to;
}

// The digests from the last line written for a log of `from` bytes on,
// walking back from the file's end: only the lines since are read and
// checked, however long the file. The lines before were counted already.
DigestsText digests_since(const fs::path& dir, const std::string& version, std::uint64_t from) {
  const ReadFd file{::open((dir / kDigestsName).c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat st {};
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || st.st_size == 0) return {};
  const auto size = static_cast<std::uint64_t>(st.st_size);
  char last = 0;
  if (!read_exactly(file.fd, &last, 1, size - 1) || last != '\n') return {};
  const auto header = first_line(file.fd, size);
  if (!header) return {};
  const json head = parse_stored_json(*header);
  const auto first = covered_by(head, true);
  if (!first || head.at("version").get_ref<const std::string&>() != version) return {};
  const std::uint64_t header_end = header->size() + 1;
  std::vector<std::string> newest_first;
  std::optional<std::uint64_t> covered;  // the last line's
  std::optional<std::uint64_t> later;    // the line after's
  std::string scratch;
  for (std::uint64_t end = size - 1; end > header_end;) {  // a line ends at `end` (its newline)
    const auto start = end_of_last_line(file.fd, static_cast<off_t>(end));
    if (!start || static_cast<std::uint64_t>(*start) < header_end) return {};
    const auto text = text_at(file.fd, static_cast<std::uint64_t>(*start), end);
    if (!text) return {};
    const auto line = read_digest_line(*text, scratch);
    // Lengths only grow down the file.
    if (!line || line->to < from || line->to > later.value_or(line->to)) return {};
    if (!covered) covered = line->to;
    later = line->to;
    newest_first.emplace_back(line->text);
    if (line->to == from) {
      const auto length = log_length(dir / kSessionLogName);
      if (*covered < *first || !length || *length != *covered) return {};
      // In file order: the line asked from first.
      std::string digests = "[";
      for (auto it = newest_first.rbegin(); it != newest_first.rend(); ++it) {
        if (digests.size() > 1) digests += ',';
        digests += *it;
      }
      return {digests + "]", *covered, 0};
    }
    end = static_cast<std::uint64_t>(*start) - 1;
  }
  return {};
}

}  // namespace

DigestsText read_digests_covering(const fs::path& dir, const std::string& version,
                                  std::optional<std::uint64_t> from, DigestsWindow window) {
  if (from) return digests_since(dir, version, *from);
  auto text = shell::read_whole_file(dir / kDigestsName);
  if (!text || text->empty() || text->back() != '\n') return {};
  const std::string_view all(*text);
  const std::size_t header_end = all.find('\n');
  const json header = parse_stored_json(all.substr(0, header_end));
  const auto first = covered_by(header, true);
  if (!first || header.at("version").get_ref<const std::string&>() != version) return {};
  std::uint64_t covered = *first;
  std::uint64_t index = 0;
  const bool whole = window.skip == 0 && window.count == UINT64_MAX;
  std::string digests = "[";
  if (whole) digests.reserve(text->size());
  std::string scratch;
  for (std::size_t start = header_end + 1; start < all.size(); ++index) {
    const std::size_t newline = all.find('\n', start);
    const bool wanted = index >= window.skip && index - window.skip < window.count;
    // Outside the window only the last line counts: what the file covers.
    if (wanted || newline + 1 == all.size()) {
      const auto line = read_digest_line(all.substr(start, newline - start), scratch);
      if (!line || line->to < covered) return {};
      covered = line->to;
      if (wanted) {
        if (digests.size() > 1) digests += ',';
        digests += line->text;
      }
    }
    start = newline + 1;
  }
  const auto length = log_length(dir / kSessionLogName);
  if (!length || *length != covered) return {};
  digests += ']';
  return {std::move(digests), covered, index};
}

Result<bool> write_digests_file(const fs::path& dir, const std::string& version, std::uint64_t log_bytes,
                                const json& digests) {
  if (!digests.is_array()) return fail(kInvalidDigests);
  std::string text;
  try {
    text = "{\"version\":" + json(version).dump() + ",\"to\":" + std::to_string(log_bytes) + "}\n";
    for (const auto& digest : digests) {
      if (!digest.is_object()) return fail(kInvalidDigests);
      text += digest_line(log_bytes, digest);
    }
  } catch (const json::exception& e) {
    return fail(std::string("无法编码训练摘要：") + e.what());
  }
  const auto length = log_length(dir / kSessionLogName);
  if (!length) return fail("无法读取训练记录文件：" + length.error());
  if (*length != log_bytes) return false;
  if (auto made = make_private_dirs(dir); !made) return fail("无法创建训练数据目录：" + made.error());
  if (auto written = shell::replace_file_atomically(dir / kDigestsName, text); !written)
    return fail("训练摘要写入失败：" + written.error());
  return true;
}

Result<void> digest_after_append(const fs::path& dir, std::uint64_t before, std::uint64_t after,
                                 const SessionDigest& digest) {
  std::string line;
  try {
    line = digest_line(after, digest.value);
  } catch (const json::exception& e) {
    return fail(std::string("无法编码训练摘要：") + e.what());
  }
  const ReadFd file{::open((dir / kDigestsName).c_str(), O_RDWR | O_APPEND | O_CLOEXEC)};
  if (file.fd < 0) return errno == ENOENT ? Result<void>() : fail(shell::os_error_text(errno));
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return fail(shell::os_error_text(errno));
  const auto size = static_cast<std::uint64_t>(st.st_size);
  auto covered = coverage_of(file.fd, size, digest.version);
  if (!covered) return fail(covered.error());
  if (*covered != before) return {};
  ssize_t written;
  do {
    written = ::write(file.fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  const int write_error = written < 0 ? errno : ENOSPC;
  // A partial line would make the whole file unreadable.
  if (written != static_cast<ssize_t>(line.size())) {
    (void)::ftruncate(file.fd, static_cast<off_t>(size));
    return fail(shell::os_error_text(write_error));
  }
  if (::fdatasync(file.fd) != 0) {
    const int sync_error = errno;
    (void)::ftruncate(file.fd, static_cast<off_t>(size));
    return fail(shell::os_error_text(sync_error));
  }
  return {};
}

Result<void> remove_digests(const fs::path& dir) {
  bool removed = false;
  // The checkpoint was counted from the digests: it goes first.
  for (const char* name : {kRecordsCheckpointName, kDigestsName}) {
    std::error_code ec;
    removed = fs::remove(dir / name, ec) || removed;
    if (ec) return fail(ec.message());
  }
  if (removed) sync_dir(dir);
  return {};
}

}  // namespace app
