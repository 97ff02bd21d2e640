#include "app_update/updater_setup.hpp"

#include <memory>

#include "app_update/curl_http_client.hpp"
#include "app_update/pending_update.hpp"
#include "app_update/pubkey_config.hpp"
#include "app_update/updater.hpp"

namespace app_update {

shell::Result<void> register_updater(const shell::AppHandle& app, std::string_view pubkey) {
  if (!app.states) return shell::fail("the application has no state registry");
  const shell::json plugins = {{"updater", {{"pubkey", std::string(pubkey)}}}};
  if (updater_pubkey_configured(plugins)) {
    UpdaterConfig config;
    config.pubkey = std::string(pubkey);
    config.current_version = TEMPOVIA_VERSION;
    config.install_root = app.data_dir / "install";
    app.states->manage(std::make_shared<Updater>(Updater{
        std::move(config), std::make_shared<CurlHttpClient>(), std::make_shared<PosixProcessLauncher>()}));
  }
  app.states->manage(std::make_shared<PendingUpdateState>());
  return {};
}

}  // namespace app_update
