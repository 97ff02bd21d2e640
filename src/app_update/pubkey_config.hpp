#pragma once
#include "shell/json.hpp"

namespace app_update {

// True when the plugin settings (plugin name -> JSON) hold an `updater`
// object whose `pubkey` is a text that is not blank.
bool updater_pubkey_configured(const shell::json& plugin_settings);

}  // namespace app_update
