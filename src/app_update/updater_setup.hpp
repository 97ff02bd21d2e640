#pragma once
#include <string_view>

#include "shell/app_handle.hpp"
#include "shell/result.hpp"

namespace app_update {

// Start-up steps for the update: registers the self-updater (a managed
// `Updater`) when `pubkey` (Base64 of the minisign public-key file) is not
// blank, then an empty PendingUpdateState; states already registered stay.
shell::Result<void> register_updater(const shell::AppHandle& app, std::string_view pubkey);

}  // namespace app_update
