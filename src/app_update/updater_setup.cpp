#include "app_update/updater_setup.hpp"

#include <memory>

#include "app_update/curl_http_client.hpp"
#include "app_update/minisign.hpp"
#include "app_update/pending_update.hpp"
#include "app_update/pubkey_config.hpp"
#include "app_update/update_log.hpp"
#include "app_update/updater.hpp"

namespace app_update {

shell::Result<void> register_updater(const shell::AppHandle& app, std::string_view pubkey) {
  if (!app.states) return shell::fail("the application has no state registry");
  const shell::json plugins = {{"updater", {{"pubkey", std::string(pubkey)}}}};
  if (!updater_pubkey_configured(plugins)) {
    // No key: this build has no updater.
  } else if (auto key = parse_minisign_public_key(pubkey); !key) {
    // Every download would fail its signature check: say so once, and leave
    // the updater out so the page opens at once instead.
    append_update_log(app, "更新公钥无效，自动更新已停用：" + key.error());
  } else {
    UpdaterConfig config;
    config.pubkey = std::string(pubkey);
    config.current_version = TEMPOVIA_VERSION;
    config.install_root = app.data_dir / "install";
    app.states->manage(std::make_shared<Updater>(
        Updater{std::move(config), std::make_shared<CurlHttpClient>(), shell::system_process_launcher()}));
  }
  app.states->manage(std::make_shared<PendingUpdateState>());
  return {};
}

}  // namespace app_update
