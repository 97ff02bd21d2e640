#include "app/training_log_page.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "app/damaged_log_lines.hpp"
#include "app/training_store.hpp"
#include "shell/file_io.hpp"

namespace app {
namespace fs = std::filesystem;
using shell::fail;
using shell::json;
using shell::Result;

bool has_level(const json& record) {
  const auto it = record.find("rhythmLevel");
  return it != record.end() && it->is_number() && it->get<double>() != 0;
}

namespace {

constexpr std::uint64_t kChunk = 64 * 1024;

bool field_is(const json& record, const char* key, const std::string& value) {
  const auto it = record.find(key);
  return it != record.end() && it->is_string() && it->get_ref<const std::string&>() == value;
}

// Whether a line may hold `needle` (a JSON text): in a line without a
// backslash every key and string stands as written, so one without the needle
// holds no such key or value and need not be parsed.
bool may_hold(std::string_view line, std::string_view needle) {
  return line.find('\\') != std::string_view::npos || line.find(needle) != std::string_view::npos;
}

// The filters' values as JSON texts, to look for in a line before it is parsed.
struct Needles {
  std::string participant;
  std::string id;
};

bool may_be_wanted(std::string_view line, const NewestFirstQuery& query, const Needles& needles) {
  if (query.participant_id && !may_hold(line, needles.participant)) return false;
  if (query.id && !may_hold(line, needles.id)) return false;
  return !query.level_rounds || may_hold(line, R"("rhythmLevel")");
}

bool wanted(const json& record, const NewestFirstQuery& query) {
  if (query.participant_id && !field_is(record, "participantId", *query.participant_id)) return false;
  if (query.id && !field_is(record, "id", *query.id)) return false;
  if (query.level_rounds && !has_level(record)) return false;
  return !query.task || field_is(record, "task", *query.task);
}

json only_fields(const json& record, const std::vector<std::string>& fields) {
  json out = json::object();
  for (const auto& key : fields) {
    if (const auto it = record.find(key); it != record.end()) out[key] = *it;
  }
  return out;
}

}  // namespace

Result<json> read_newest_first(const fs::path& log_path, const NewestFirstQuery& query) {
  json out = {{"sessions", json::array()}, {"nextBefore", nullptr}};
  ReadFd file{::open(log_path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) {
    if (errno == ENOENT && !query.before_byte.value_or(0)) return out;
    return fail(shell::os_error_text(errno));
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return fail(shell::os_error_text(errno));
  const auto size = static_cast<std::uint64_t>(st.st_size);
  std::uint64_t end = query.before_byte.value_or(size);
  if (end > size) return fail(kLogChanged);
  if (end > 0) {
    char last = 0;
    if (auto ok = read_exactly(file.fd, &last, 1, end - 1); !ok) return fail(ok.error());
    if (last != '\n') {
      // Only the log's own end may be a torn line; a cursor must be a line's start.
      if (query.before_byte) return fail(kLogChanged);
      auto whole = end_of_last_line(file.fd, static_cast<off_t>(end));
      if (!whole) return fail(whole.error());
      end = static_cast<std::uint64_t>(*whole);
    }
  }
  // `text` holds the bytes [text_start, cursor); every line before `cursor` is still to read.
  std::string text;
  std::uint64_t text_start = end;
  std::uint64_t cursor = end;
  std::uint64_t found = 0;
  auto& sessions = out["sessions"];
  const Needles needles{query.participant_id ? json(*query.participant_id).dump() : "",
                        query.id ? json(*query.id).dump() : ""};
  while (cursor > query.after_byte && found < std::max<std::uint64_t>(query.limit, 1)) {
    if (end - cursor >= query.max_scan_bytes) break;
    // The line ending at `cursor` starts after the newline before its own.
    std::size_t newline = std::string::npos;
    while (true) {
      if (text.size() >= 2) newline = text.rfind('\n', text.size() - 2);
      if (newline != std::string::npos || text_start == 0) break;
      const std::uint64_t from = text_start > kChunk ? text_start - kChunk : 0;
      std::string before(static_cast<std::size_t>(text_start - from), '\0');
      if (auto ok = read_exactly(file.fd, before.data(), before.size(), from); !ok) return fail(ok.error());
      text.insert(0, before);
      text_start = from;
    }
    const std::size_t line_start = newline == std::string::npos ? 0 : newline + 1;
    const std::string_view line(text.data() + line_start, text.size() - line_start - 1);
    if (!line.empty() && may_be_wanted(line, query, needles)) {
      json record = parse_stored_json(line);
      if (is_log_record(record) && wanted(record, query)) {
        sessions.push_back(query.fields ? only_fields(record, *query.fields) : std::move(record));
        ++found;
      }
    }
    text.resize(line_start);
    cursor = text_start + line_start;
  }
  if (cursor > query.after_byte) out["nextBefore"] = cursor;
  return out;
}

}  // namespace app
