/*
 * Reads and writes the checkpoint beside the session log. Both directions compare the checkpoint's
 * byte count with the log's present length, since figures for bytes the log does not have cannot
 * hold. A checkpoint that does not fit is an ordinary result, null or false, not an error.
 */
#include "app/training_checkpoint.hpp"

#include <system_error>

#include "app/private_files.hpp"
#include "app/training_store.hpp"
#include "shell/file_io.hpp"

namespace app {
namespace fs = std::filesystem;
using shell::fail;
using shell::json;
using shell::Result;

Result<json> read_checkpoint_file(const fs::path& dir, const std::string& version) {
  const fs::path path = dir / kRecordsCheckpointName;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    if (ec) return fail("无法读取训练检查点：" + ec.message());
    return json(nullptr);
  }
  auto text = shell::read_whole_file(path);
  if (!text) return fail("无法读取训练检查点：" + text.error());
  json file = parse_stored_json(*text);
  if (!file.is_object()) return json(nullptr);
  const auto file_version = file.find("version");
  const auto to = file.find("to");
  const auto value = file.find("value");
  // The order matters: each iterator is compared with end() before it is used, and the unsigned
  // test makes the get below valid.
  if (file_version == file.end() || *file_version != version || to == file.end() ||
      !to->is_number_unsigned() || value == file.end())
    return json(nullptr);
  const auto length = log_length(dir / kSessionLogName);
  if (!length) return fail("无法读取训练记录文件：" + length.error());
  // A longer log is fine, as sessions are appended: with `to` at 500, a log of 900 bytes passes
  // and one of 400 does not.
  if (*length < to->get<std::uint64_t>()) return json(nullptr);
  return json{{"to", std::move(*to)}, {"value", std::move(*value)}};
}

Result<bool> write_checkpoint_file(const fs::path& dir, const std::string& version, std::uint64_t log_bytes,
                                   const json& value) {
  std::string text;
  try {
    // dump throws on text that is not valid UTF-8; encoding first means nothing on disk has been
    // touched by then.
    text = json{{"version", version}, {"to", log_bytes}, {"value", value}}.dump();
  } catch (const json::exception& e) {
    return fail(std::string("无法编码训练检查点：") + e.what());
  }
  const auto length = log_length(dir / kSessionLogName);
  if (!length) return fail("无法读取训练记录文件：" + length.error());
  if (*length < log_bytes) return false;
  if (auto made = make_private_dirs(dir); !made) return fail("无法创建训练数据目录：" + made.error());
  if (auto written = shell::replace_file_atomically(dir / kRecordsCheckpointName, text); !written)
    return fail("训练检查点写入失败：" + written.error());
  return true;
}

}  // namespace app
