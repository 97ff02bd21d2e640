/*
 * Builds the world the update tests run in: folders inside a temporary directory, a state
 * registry, a throwaway signing key and releases served over loopback. The constructor leaves the
 * updater out, so a test calls register_updater() before anything that needs one. It then either
 * serves a release for a check to find or uses set_pending() to skip the check.
 */
#include "app_update/update_harness.hpp"

#include "app_update/curl_http_client.hpp"

namespace test_support {

UpdateHarness::UpdateHarness() {
  app.data_dir = dir.path() / "data";
  app.log_dir = dir.path() / "data" / "logs";
  app.states = std::make_shared<shell::StateRegistry>();
  app.channels = channels;
  app.states->manage(pending);
  key = make_minisign_key(dir.path() / "keys");
}

void UpdateHarness::register_updater(const std::function<void(app_update::UpdaterConfig&)>& adjust) {
  app_update::UpdaterConfig config;
  config.pubkey = key.pubkey_base64;
  config.current_version = "1.0.0";
  config.install_root = install_root();
  config.download_stall_timeout = std::chrono::milliseconds(2000);
  // Runs after the defaults are set and before the config is copied into the updater, so it can
  // override any of them.
  if (adjust) adjust(config);
  updater = std::make_shared<app_update::Updater>(
      app_update::Updater{config, std::make_shared<app_update::CurlHttpClient>(), launcher});
  app.states->manage(updater);
}

std::string UpdateHarness::update_log() const {
  const auto path = app.log_dir / "update.log";
  // A log that was never written reads as empty, which lets tests compare with an empty text.
  return std::filesystem::exists(path) ? read_file(path) : std::string();
}

void UpdateHarness::serve_release(const std::string& slug, const std::string& version,
                                  const std::string& path, const ByteVector& package,
                                  const std::string& trusted_comment) {
  // The signature covers the raw package bytes; the manifest carries the whole minisign text in
  // base64.
  const std::string signature = base64(minisign_sign(key, package, trusted_comment));
  const shell::json manifest = {{"version", version},
                                {"notes", "新版本 " + version},
                                {"pub_date", "2024-05-01T08:00:00Z"},
                                {"url", server.url(path)},
                                {"signature", signature}};
  server.route("/api/software/updates/" + slug + "/linux/x86_64/1.0.0",
               LoopbackServer::respond(200, "OK", manifest.dump()));
  server.route(path, LoopbackServer::respond(200, "OK", std::string(package.begin(), package.end()),
                                             "application/gzip"));
}

void UpdateHarness::set_pending(const std::string& version, const std::string& url,
                                const std::string& signature_base64) {
  app_update::FoundUpdate update;
  update.version = version;
  update.current_version = "1.0.0";
  update.download_url = url;
  update.signature = signature_base64;
  update.time_limit = std::chrono::milliseconds(5000);
  // Copied as it stands now, so register_updater() has to run first.
  update.updater = updater;
  std::lock_guard lock(pending->mutex);
  pending->update = std::move(update);
}

}  // namespace test_support
