/*
 * Walks down the settings one type check at a time, so a missing or wrongly typed level answers
 * false instead of raising a JSON error.
 */
#include "app_update/pubkey_config.hpp"

#include "app_update/text_trim.hpp"

namespace app_update {

bool updater_pubkey_configured(const shell::json& plugin_settings) {
  if (!plugin_settings.is_object()) return false;
  const auto updater = plugin_settings.find("updater");
  if (updater == plugin_settings.end() || !updater->is_object()) return false;
  const auto pubkey = updater->find("pubkey");
  if (pubkey == updater->end() || !pubkey->is_string()) return false;
  return !trim_white_space(pubkey->get_ref<const std::string&>()).empty();
}

}  // namespace app_update
