#include "app_update/updater_setup.hpp"

#include <gtest/gtest.h>

#include "app_update/pending_update.hpp"
#include "app_update/updater.hpp"

namespace {

shell::AppHandle fresh_app() {
  shell::AppHandle app;
  app.data_dir = "/nonexistent/data";
  app.states = std::make_shared<shell::StateRegistry>();
  return app;
}

TEST(RegisterUpdater, RegistersTheUpdaterOnlyWithAKey) {
  struct Case {
    const char* pubkey;
    bool updater;
  };
  const Case cases[] = {{"dW50cnVzdGVkIGNvbW1lbnQ=", true}, {"", false}, {" \t\u3000", false}};
  for (const auto& c : cases) {
    auto app = fresh_app();
    ASSERT_TRUE(app_update::register_updater(app, c.pubkey));
    EXPECT_NE(app.states->get<app_update::PendingUpdateState>(), nullptr) << c.pubkey;
    const auto updater = app.states->get<app_update::Updater>();
    EXPECT_EQ(updater != nullptr, c.updater) << c.pubkey;
    if (updater) {
      EXPECT_EQ(updater->config.pubkey, c.pubkey);
      EXPECT_EQ(updater->config.current_version, "0.159.0");
      EXPECT_EQ(updater->config.install_root, std::filesystem::path("/nonexistent/data/install"));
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
  EXPECT_EQ(app.states->get<app_update::PendingUpdateState>(), existing);
}

}  // namespace
