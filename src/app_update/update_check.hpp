#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "app_update/pending_update.hpp"
#include "shell/app_handle.hpp"
#include "shell/json.hpp"
#include "shell/result.hpp"

namespace app_update {

// 5,000 ms when not given, else clamped to 1,000..30,000 ms.
std::chrono::milliseconds check_time_limit(std::optional<std::uint64_t> timeout_ms);

// {"version", "currentVersion", "notes"} in that order; notes may be null.
shell::json available_update_json(const FoundUpdate& update);

// Body of `app_update_check` once the bridge has read its arguments: JSON
// null (nothing newer) or an AvailableUpdate after storing the update in
// `pending`; failures of the endpoint and the check are logged.
shell::Result<shell::json> app_update_check(const shell::AppHandle& app, PendingUpdateState& pending,
                                            const std::string& server, const std::string& slug,
                                            std::optional<std::uint64_t> timeout_ms);

}  // namespace app_update
