#pragma once
#include <string_view>

#include "shell/app_handle.hpp"
#include "shell/result.hpp"

namespace app_update {

// Called by the setup step for every edition but the base one, with the
// configured updater public key (possibly empty or blank): registers the
// self-updater when a key is configured and the pending-update state. Its
// error stops the program.
shell::Result<void> register_updater(const shell::AppHandle& app, std::string_view pubkey);

}  // namespace app_update
