/*
 * Calls register_updater with good, blank and damaged public keys, then inspects what it left in
 * the app's state registry and in update.log. A pending state is expected every time, while an
 * updater is expected only for the good key. Standard error is captured during the key cases
 * because a rejected key is also echoed there.
 */
#include "app_update/updater_setup.hpp"

#include <gtest/gtest.h>

#include "app_update/fixtures.hpp"
#include "app_update/pending_update.hpp"
#include "app_update/updater.hpp"

namespace {

// Each app gets its own registry, so nothing registered in one case is visible in the next. The
// data folder does not exist; the expected install root is derived from its path.
shell::AppHandle fresh_app() {
  shell::AppHandle app;
  app.data_dir = "/nonexistent/data";
  app.states = std::make_shared<shell::StateRegistry>();
  return app;
}

TEST(RegisterUpdater, RegistersTheUpdaterOnlyWithAValidKey) {
  test_support::TempDir keys;
  const std::string good = test_support::make_minisign_key(keys.path()).pubkey_base64;
  // The two flags differ because a blank key turns updating off silently, while a damaged one must
  // also leave a log line.
  struct Case {
    std::string pubkey;
    bool updater;
    bool logged;
  };
  // Tab and ideographic space count as blank. Cutting 8 base64 characters removes up to 6 decoded
  // bytes, so that key is too short.
  const Case cases[] = {
      {good, true, false},
      {"", false, false},
      {" \t\u3000", false, false},
      {"dW50cnVzdGVkIGNvbW1lbnQ=", false, true},  // "untrusted comment" and no key line
      {good.substr(0, good.size() - 8), false, true},
      {"not base64 at all!", false, true},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    auto app = fresh_app();
    app.log_dir = dir.path();
    testing::internal::CaptureStderr();
    // Registration succeeds even when the key is unusable; only the updater is left out.
    ASSERT_TRUE(app_update::register_updater(app, c.pubkey));
    const std::string echoed = testing::internal::GetCapturedStderr();
    EXPECT_NE(app.states->get<app_update::PendingUpdateState>(), nullptr) << c.pubkey;
    const auto updater = app.states->get<app_update::Updater>();
    EXPECT_EQ(updater != nullptr, c.updater) << c.pubkey;
    const std::string log = test_support::read_file(dir.path() / "update.log");
    if (c.logged) {
      EXPECT_NE(log.find("更新公钥无效，自动更新已停用："), std::string::npos) << c.pubkey << ": " << log;
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
      EXPECT_NE(echoed.find("自动更新：更新公钥无效"), std::string::npos) << echoed;
    } else {
      EXPECT_EQ(log, "") << c.pubkey;
    }
    if (updater) {
      EXPECT_EQ(updater->config.pubkey, c.pubkey);
      EXPECT_EQ(updater->config.current_version, "0.159.0");
      EXPECT_EQ(updater->config.install_root, std::filesystem::path("/nonexistent/data/install"));
      // 512u << 20 is 536870912 bytes, or 512 MiB.
      EXPECT_EQ(updater->config.max_download_bytes, 512u << 20);
      EXPECT_EQ(updater->config.download_stall_timeout.count(), 30000);
    }
  }
}

TEST(RegisterUpdater, KeepsAnExistingPendingState) {
  auto app = fresh_app();
  auto existing = std::make_shared<app_update::PendingUpdateState>();
  app.states->manage(existing);
  ASSERT_TRUE(app_update::register_updater(app, ""));
  // Compares pointers, so an equal but newly made state would fail.
  EXPECT_EQ(app.states->get<app_update::PendingUpdateState>(), existing);
}

}  // namespace
