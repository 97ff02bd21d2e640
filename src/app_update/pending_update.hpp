#pragma once
#include <mutex>
#include <optional>

#include "app_update/updater.hpp"

namespace app_update {

// At most one found update, from the last check that found one until the
// install takes it, and whether the user has since chosen to go on without
// it. The mutex is held for the swap, the take or the flag only.
struct PendingUpdateState {
  std::mutex mutex;
  std::optional<FoundUpdate> update;
  bool cancelled = false;  // cleared by every check that finds an update

  bool is_cancelled() {
    std::lock_guard lock(mutex);
    return cancelled;
  }
};

}  // namespace app_update
