#pragma once
#include <mutex>
#include <optional>

#include "app_update/updater.hpp"

namespace app_update {

// At most one found update, from the last check that found one until the
// install takes it. The mutex is held for the swap or the take only.
struct PendingUpdateState {
  std::mutex mutex;
  bool poisoned = false;  // set when a holder failed mid-swap; guarded by mutex
  std::optional<FoundUpdate> update;
};

}  // namespace app_update
