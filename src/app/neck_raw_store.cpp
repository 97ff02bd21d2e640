/*
 * Keeps each session's samples as a JSON text file in a folder per account, and reads whole
 * accounts back. Saving and restoring share neck_raw_session_path, which checks both ids before
 * they become parts of a path, and write_neck_raw_file, which encodes and replaces the file.
 * Reading gives an object of accounts, each an object of sessions, which is the shape that
 * restoring takes. The functions hold no state between calls; what they share is the folder layout
 * on disk.
 */
#include "app/neck_raw_store.hpp"

#include <nlohmann/json.hpp>
#include <system_error>

#include "app/safe_id.hpp"
#include "shell/file_io.hpp"
#include "shell/json_text.hpp"

namespace app {
namespace fs = std::filesystem;
using shell::fail;
using shell::json;

namespace {

constexpr const char* kInvalidId = "颈部训练原始数据标识无效";

// File names on this platform are plain bytes, while a JSON key has to be UTF-8, so a name is
// checked before it is used as one. The lead byte tells how many continuation bytes follow, and
// the decoded number is then checked for range.
bool is_valid_utf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte must lie inside the string: C3 A9 passes with 0 + 1 < 2, a lone
    // C3 fails with 0 + 1 >= 1.
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin is indexed by the number of continuation bytes and refuses forms longer than needed: C0
    // AF decodes to 0x2F, below 0x80. Surrogates and numbers above 0x10FFFF are refused as well.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// Copies the value into nlohmann::json, whose objects keep their members ordered by key, so
// inserting them is what sorts them. Array elements keep their order: {"b":1,"a":[3,2]} becomes
// {"a":[3,2],"b":1}.
nlohmann::json to_sorted(const json& value) {
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, member] : value.items()) out[key] = to_sorted(member);
    return out;
  }
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& element : value) out.push_back(to_sorted(element));
    return out;
  }
  // Scalars keep their exact representation (integer kinds, doubles, strings).
  switch (value.type()) {
    case json::value_t::null:
      return nullptr;
    case json::value_t::boolean:
      return value.get<bool>();
    case json::value_t::number_integer:
      return value.get<std::int64_t>();
    case json::value_t::number_unsigned:
      return value.get<std::uint64_t>();
    case json::value_t::number_float:
      return value.get<double>();
    case json::value_t::string:
      return value.get<std::string>();
    case json::value_t::binary:
      return nlohmann::json::binary(value.get_binary());
    default:
      return nullptr;
  }
}

}  // namespace

// dump throws when a string is not valid UTF-8, so a caller has to expect an exception;
// write_neck_raw_file turns it into an error result.
std::string encode_sorted_compact(const json& value) { return to_sorted(value).dump(); }

shell::Result<fs::path> neck_raw_root_dir(const fs::path& data_dir) {
  // An empty data_dir would otherwise give the relative path "neck-raw", which depends on the
  // working directory.
  if (data_dir.empty()) return fail("无法确定颈部训练数据目录：application data folder is not set");
  return data_dir / "neck-raw";
}

shell::Result<void> validate_neck_raw_id(const std::string& id) {
  if (!is_safe_id(id)) return fail(kInvalidId);
  return {};
}

shell::Result<fs::path> neck_raw_session_path(const fs::path& data_dir, const std::string& account_id,
                                              const std::string& session_id) {
  auto root = neck_raw_root_dir(data_dir);
  if (!root) return fail(root.error());
  // Both ids are checked before they are joined, because operator/ on paths lets an absolute
  // right-hand side replace everything before it.
  if (auto ok = validate_neck_raw_id(account_id); !ok) return fail(ok.error());
  if (auto ok = validate_neck_raw_id(session_id); !ok) return fail(ok.error());
  return *root / account_id / (session_id + ".json");
}

shell::Result<void> write_neck_raw_file(const fs::path& path, const json& samples) {
  const fs::path dir = path.parent_path();
  if (dir.empty()) return fail("颈部训练数据目录无效");
  if (auto made = shell::create_directories_durably(dir); !made) {
    return fail("无法创建颈部训练数据目录：" + made.error());
  }
  std::string encoded;
  try {
    // The text is complete before the session file is touched, so samples that cannot be encoded
    // leave an earlier file as it was.
    encoded = encode_sorted_compact(samples);
  } catch (const nlohmann::json::exception& e) {
    return fail(std::string("无法编码颈部训练原始数据：") + e.what());
  }
  fs::path staged = path;
  // Only the last extension is replaced: "s1.json" becomes "s1.json.staged" in the same folder. A
  // staged file left behind has the extension ".staged", so read_neck_raw_sessions passes over it.
  staged.replace_extension(".json.staged");
  auto replaced = shell::replace_file_through(path, staged, encoded);
  if (replaced) return {};
  // The failed step selects the message: writing the new bytes, or a later step of putting them in
  // place.
  if (replaced.error().step == shell::ReplaceStep::write) {
    return fail("无法写入颈部训练原始数据：" + replaced.error().text);
  }
  return fail("无法保存颈部训练原始数据：" + replaced.error().text);
}

shell::Result<json> save_neck_raw_session(const fs::path& data_dir, const std::string& account_id,
                                          const std::string& session_id, const json& samples) {
  if (!samples.is_array()) return fail("颈部训练原始数据格式无效");
  auto path = neck_raw_session_path(data_dir, account_id, session_id);
  if (!path) return fail(path.error());
  if (auto written = write_neck_raw_file(*path, samples); !written) return fail(written.error());
  // The answer is relative to the data directory, such as "neck-raw/u1/s1.json", and not the full
  // path.
  return "neck-raw/" + account_id + "/" + session_id + ".json";
}

// An account without a folder is still listed, with an empty object. One file that cannot be read
// or parsed fails the whole call, so a returned result never silently lacks a damaged session.
shell::Result<json> read_neck_raw_sessions(const fs::path& data_dir,
                                           const std::vector<std::string>& account_ids) {
  auto root = neck_raw_root_dir(data_dir);
  if (!root) return fail(root.error());
  json result = json::object();
  for (const auto& account_id : account_ids) {
    if (auto ok = validate_neck_raw_id(account_id); !ok) return fail(ok.error());
    json sessions = json::object();
    const fs::path folder = *root / account_id;
    std::error_code ec;
    const auto status = fs::status(folder, ec);
    if (!ec && status.type() != fs::file_type::not_found) {
      fs::directory_iterator it(folder, ec);
      if (ec) return fail("无法读取颈部训练数据：" + ec.message());
      for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path name = it->path().filename();
        if (name.extension() != ".json") continue;  // no extension, another one, or ".json" alone
        const std::string stem = name.stem().string();
        // The two checks end differently: a name that is not UTF-8 is skipped, while a readable
        // name that is no valid id fails the read.
        if (!is_valid_utf8(stem)) continue;
        if (auto ok = validate_neck_raw_id(stem); !ok) return fail(ok.error());
        auto text = shell::read_whole_file(it->path());
        if (!text) return fail("无法读取颈部训练数据：" + text.error());
        auto parsed = shell::parse_json(*text);
        if (!parsed) return fail("颈部训练原始数据已损坏：" + parsed.error());
        sessions[stem] = std::move(*parsed);
      }
      // A failed increment ends the loop, so the error is looked at again here; without this a
      // partly listed folder would pass for a complete one.
      if (ec) return fail("无法读取颈部训练数据：" + ec.message());
    }
    // An id given twice is read twice, and the later reading replaces the earlier one.
    result[account_id] = std::move(sessions);
  }
  return result;
}

// Files are written while the input is being walked, so an error in a later session returns with
// the earlier ones already replaced. Stored sessions that the input does not name are left alone.
shell::Result<json> restore_neck_raw_sessions(const fs::path& data_dir, const json& sessions) {
  if (!sessions.is_object()) return fail("备份中的颈部训练原始数据格式无效");
  for (const auto& [account_id, account_sessions] : sessions.items()) {
    // neck_raw_session_path checks this id as well, but it is not called for an account without
    // sessions.
    if (auto ok = validate_neck_raw_id(account_id); !ok) return fail(ok.error());
    if (!account_sessions.is_object()) return fail("备份中的颈部训练原始数据格式无效");
    for (const auto& [session_id, samples] : account_sessions.items()) {
      if (!samples.is_array()) return fail("备份中的颈部训练原始数据格式无效");
      auto path = neck_raw_session_path(data_dir, account_id, session_id);
      if (!path) return fail(path.error());
      if (auto written = write_neck_raw_file(*path, samples); !written) return fail(written.error());
    }
  }
  // Success carries no data and is answered as JSON null.
  return nullptr;
}

}  // namespace app
