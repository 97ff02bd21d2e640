#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "app_update/pending_update.hpp"
#include "shell/app_handle.hpp"
#include "shell/json.hpp"
#include "shell/result.hpp"

namespace app_update {

// One message on the install's progress channel.
struct UpdateStarted {
  std::optional<std::uint64_t> content_length;
};
struct UpdateProgress {
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> content_length;
};
struct UpdateFinished {};
using UpdateProgressEvent = std::variant<UpdateStarted, UpdateProgress, UpdateFinished>;

// {"event":"started","contentLength":L}, {"event":"progress","downloaded":n,
// "contentLength":L} or {"event":"finished"}.
shell::json update_progress_json(const UpdateProgressEvent& event);

shell::Result<void> send_update_progress(const UpdateProgressEvent& event, const shell::Channel& channel);

std::string format_installed_restart(const std::string& version);

// Body of `app_update_install` once the bridge has read its arguments. Takes
// the pending update out, downloads it with progress on `on_event`, installs
// it and restarts; answers only on failure (logged as well).
shell::Result<void> app_update_install(const shell::AppHandle& app, PendingUpdateState& pending,
                                       const shell::Channel& on_event);

// Body of `app_update_cancel`: the user goes on without the update. A
// download under way stops at its next chunk, and a finished install does
// not restart the program.
void app_update_cancel(PendingUpdateState& pending);

}  // namespace app_update
