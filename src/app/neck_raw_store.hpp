#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "shell/json.hpp"
#include "shell/result.hpp"

namespace app {

// Raw motion samples of neck-training sessions, one compact JSON file per
// session at <data>/neck-raw/<accountId>/<sessionId>.json.

shell::Result<std::filesystem::path> neck_raw_root_dir(const std::filesystem::path& data_dir);
shell::Result<void> validate_neck_raw_id(const std::string& id);
shell::Result<std::filesystem::path> neck_raw_session_path(const std::filesystem::path& data_dir,
                                                           const std::string& account_id,
                                                           const std::string& session_id);
// Writes <name>.json.staged, then renames it over the session file.
shell::Result<void> write_neck_raw_file(const std::filesystem::path& path, const shell::json& samples);

// Compact JSON with every object's members in ascending order of their names.
std::string encode_sorted_compact(const shell::json& value);

shell::Result<shell::json> save_neck_raw_session(const std::filesystem::path& data_dir,
                                                 const std::string& account_id, const std::string& session_id,
                                                 const shell::json& samples);
shell::Result<shell::json> read_neck_raw_sessions(const std::filesystem::path& data_dir,
                                                  const std::vector<std::string>& account_ids);
shell::Result<shell::json> restore_neck_raw_sessions(const std::filesystem::path& data_dir,
                                                     const shell::json& sessions);

}  // namespace app
