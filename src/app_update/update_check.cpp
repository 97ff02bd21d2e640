/*
 * Runs an update check for the app and answers JSON: an object for a found update, null when there
 * is none. A found update is also stored in the shared pending state for a later install. Failures
 * and empty checks leave that state untouched.
 */
#include "app_update/update_check.hpp"

#include <algorithm>

#include "app_update/update_endpoint.hpp"
#include "app_update/update_log.hpp"

namespace app_update {

std::chrono::milliseconds check_time_limit(std::optional<std::uint64_t> timeout_ms) {
  if (!timeout_ms) return std::chrono::milliseconds(5'000);
  // Keeps the wait between 1 and 30 seconds: 200 becomes 1000 and 60000 becomes 30000.
  return std::chrono::milliseconds(std::clamp<std::uint64_t>(*timeout_ms, 1'000, 30'000));
}

shell::json available_update_json(const FoundUpdate& update) {
  shell::json answer = shell::json::object();
  answer["version"] = update.version;
  answer["currentVersion"] = update.current_version;
  answer["notes"] = update.notes ? shell::json(*update.notes) : shell::json(nullptr);
  return answer;
}

shell::Result<shell::json> app_update_check(const shell::AppHandle& app, PendingUpdateState& pending,
                                            const std::string& server, const std::string& slug,
                                            std::optional<std::uint64_t> timeout_ms) {
  // The updater is registered exactly when a public key is configured.
  const auto updater = app.states ? app.states->get<Updater>() : nullptr;
  if (!updater) return shell::fail("本构建未启用自动更新");

  const auto endpoint = build_update_endpoint(server, slug);
  if (!endpoint) {
    append_update_log(app, "检查失败：" + endpoint.error());
    return shell::fail(endpoint.error());
  }

  auto found = updater_check(updater, *endpoint, check_time_limit(timeout_ms));
  if (!found) {
    append_update_log(app, "检查失败：" + found.error());
    return shell::fail(found.error());
  }
  if (!*found) return shell::json(nullptr);

  // Built before the update is moved into the pending state, as its fields can't be relied on
  // afterwards.
  shell::json answer = available_update_json(**found);
  {
    // Both fields change under one lock, so no other holder of the mutex sees the new update with
    // an old cancellation.
    std::lock_guard lock(pending.mutex);
    pending.update = std::move(**found);
    pending.cancelled = false;
  }
  return answer;
}

}  // namespace app_update
