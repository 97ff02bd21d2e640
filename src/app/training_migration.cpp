/*
 * Splits one JSON store of many accounts into a folder per account plus a single-user file, then
 * renames the store aside. The rename comes last: a failure or crash before it leaves the store in
 * place, and the next run goes through it again, skipping folders and the single-user file that
 * already exist. Rejected account ids are gathered on the way and logged after the rename, since
 * the log line names the renamed file.
 */
#include "app/training_migration.hpp"

#include <chrono>
#include <system_error>
#include <vector>

#include "app/account_folder.hpp"
#include "app/private_files.hpp"
#include "app/training_store.hpp"
#include "shell/file_io.hpp"
#include "shell/json.hpp"
#include "shell/log_file.hpp"

namespace app {
namespace fs = std::filesystem;
using shell::fail;
using shell::json;

namespace {

// The key "primary:ab" gives the id "ab"; the bare key "primary" has no colon, so the account loop
// passes over it and the single-user step takes it.
constexpr std::string_view kPrimaryPrefix = "primary:";
// The cut counts bytes and may split a UTF-8 character, which is why the id is dumped with the
// replacing error handler instead of the throwing default.
constexpr std::size_t kMaxLoggedIdBytes = 200;
constexpr const char* kLists[] = {"participants",         "sessions",     "fullAssessments",
                                  "fullAssessmentDrafts", "neckProfiles", "neckSessions"};

// Null, false, 0 and "" count as no value. An empty object or array does not, so an account stored
// as {} still gets a folder.
bool is_absent(const json& v) {
  return v.is_null() || (v.is_boolean() && !v.get<bool>()) || (v.is_number() && v == 0) ||
         (v.is_string() && v.get_ref<const std::string&>().empty());
}

// A listed member may be missing but must be an array when present: {} passes, {"sessions": null}
// does not.
bool is_training_data(const json& v) {
  if (!v.is_object()) return false;
  for (const char* key : kLists) {
    if (auto it = v.find(key); it != v.end() && !it->is_array()) return false;
  }
  return true;
}

// The value without its sessions; an unusable value is kept as it is, so
// reading the account fails just as reading the old file did.
json meta_of(const json& value, const json* last_saved_at) {
  if (!is_training_data(value)) return value;
  json meta = json::object();
  for (const auto& [key, member] : value.items()) {
    if (key != "sessions") meta[key] = member;
  }
  // Set after the copy loop, so it replaces a lastSavedAt that the value held itself.
  if (last_saved_at && last_saved_at->is_string()) meta["lastSavedAt"] = *last_saved_at;
  return meta;
}

// The old list is newest first and the log oldest first, so it is walked backwards: [C, B, A]
// becomes the lines A, B, C.
std::string session_log(const json& value) {
  std::string log;
  if (!is_training_data(value)) return log;
  auto it = value.find("sessions");
  if (it == value.end()) return log;
  for (auto s = it->rbegin(); s != it->rend(); ++s) {
    // Entries that are not objects get no line; they remain in the renamed store.
    if (s->is_object()) log += s->dump() + '\n';
  }
  return log;
}

// The store must hold the account's "primary:" key, as at() throws otherwise; the caller takes the
// id from that very key. Of a usable backup just the meta is carried over, not its sessions.
shell::Result<void> write_account(const fs::path& root, const std::string& id, const json& store) {
  const json& primary = store.at(std::string(kPrimaryPrefix) + id);
  const auto backup = store.find("backupPrevious:" + id);
  const auto saved = store.find("lastSavedAt:" + id);
  AccountFolder folder{session_log(primary),
                       meta_of(primary, saved != store.end() ? &*saved : nullptr).dump(), std::nullopt};
  if (backup != store.end() && !is_absent(*backup)) folder.meta_backup = meta_of(*backup, nullptr).dump();
  return install_account_folder(root, id, folder);
}

// Runs before the application exists, so the log folder is named here.
void log_invalid_account(const fs::path& data_dir, const std::string& id, const fs::path& kept_as) {
  shell::AppHandle app;
  app.data_dir = data_dir;
  app.log_dir = data_dir / "logs";
  // Quoted and escaped: the id is whatever the old file held.
  const std::string shown =
      json(id.substr(0, kMaxLoggedIdBytes)).dump(-1, ' ', false, json::error_handler_t::replace);
  shell::append_log_line(
      app, kTrainingLog, "训练数据：",
      "旧版训练数据中的账户标识 " + shown + " 无效，未迁移；其数据仍在 " + kept_as.filename().string());
}

}  // namespace

shell::Result<MigrationOutcome> migrate_legacy_training_data(const fs::path& data_dir) {
  MigrationOutcome outcome;
  const fs::path legacy_path = data_dir / kLegacyStoreName;
  std::error_code ec;
  if (!fs::exists(legacy_path, ec)) return outcome;
  auto text = shell::read_whole_file(legacy_path);
  if (!text) return fail("主数据文件读取失败：" + text.error());
  json store = json::object();
  // A blank file counts as an empty store: it yields no accounts but is still renamed aside and
  // reported as migrated.
  if (text->find_first_not_of(" \t\r\n") != std::string::npos) {
    store = parse_stored_json(*text);
    if (store.is_discarded() || !store.is_object())
      return fail("主数据文件已损坏，未迁移：" + legacy_path.string());
  }
  const fs::path root = TrainingFiles::root_dir(data_dir);
  if (auto made = make_private_dirs(root); !made) return fail("无法创建训练数据目录：" + made.error());

  std::vector<std::string> invalid_ids;
  for (const auto& [key, value] : store.items()) {
    if (!key.starts_with(kPrimaryPrefix) || is_absent(value)) continue;
    const std::string id = key.substr(kPrimaryPrefix.size());
    if (!TrainingFiles::validate_account_id(id)) {
      invalid_ids.push_back(id);
      continue;
    }
    // An existing folder may hold newer records than the store, so it is not overwritten. It is
    // not counted either: if a crash left two of three accounts done, the next run reports 1.
    if (fs::exists(root / id, ec)) continue;
    if (auto written = write_account(root, id, store); !written)
      return fail("旧版训练数据迁移失败：" + written.error());
    ++outcome.accounts;
  }

  const fs::path single_user = root / kLegacyName;
  const auto primary = store.find("primary");
  if (primary != store.end() && !is_absent(*primary) && !fs::exists(single_user, ec)) {
    json legacy = json::object();
    if (is_training_data(*primary)) {
      legacy["primary"] = *primary;
      if (auto owner = store.find("legacyOwnerAccountId"); owner != store.end() && owner->is_string()) {
        legacy["legacyOwnerAccountId"] = *owner;
      }
      if (auto w = shell::replace_file_atomically(single_user, legacy.dump()); !w) {
        return fail("旧版训练数据迁移失败：" + w.error());
      }
    } else {
      // No single-user file is written for an unusable value; the flag tells the caller, and the
      // value stays in the renamed store.
      outcome.legacy_damaged = true;
    }
  }

  const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  fs::path aside = legacy_path;
  aside += ".migrated-" + std::to_string(stamp);
  fs::rename(legacy_path, aside, ec);
  if (ec) return fail("旧版训练数据迁移失败：" + ec.message());
  sync_dir(data_dir);
  for (const auto& id : invalid_ids) log_invalid_account(data_dir, id, aside);
  outcome.migrated = true;
  outcome.kept_as = aside;
  return outcome;
}

}  // namespace app
