#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app_update/fixtures.hpp"
#include "support/loopback_server.hpp"
#include "app_update/pending_update.hpp"
#include "app_update/updater.hpp"
#include "shell/app_handle.hpp"
#include "shell/process_launcher.hpp"

namespace test_support {

// Records every message sent on any channel, compactly serialised.
class RecordingChannels : public shell::ChannelSink {
 public:
  void send(std::uint64_t, const shell::json& message) override {
    std::lock_guard lock(mutex_);
    messages_.push_back(message.dump());
  }
  std::vector<std::string> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
};

// A page that has gone away: every send fails.
class DroppedChannels : public shell::ChannelSink {
 public:
  void send(std::uint64_t, const shell::json&) override { throw std::runtime_error("channel closed"); }
};

// Records starts and exits instead of doing them.
class FakeLauncher : public shell::ProcessLauncher {
 public:
  shell::Result<void> launch(const std::vector<std::string>& argv) override {
    started.push_back(argv.at(0));
    started_args.emplace_back(argv.begin() + 1, argv.end());
    if (!start_error.empty()) return shell::fail(start_error);
    return {};
  }
  void exit_process(int code) override { exits.push_back(code); }

  std::string start_error;
  std::vector<std::filesystem::path> started;
  std::vector<std::vector<std::string>> started_args;
  std::vector<int> exits;
};

// An application with a log folder, an updater for version 1.0.0 that trusts
// a throwaway key, a PendingUpdateState and a loopback update service.
class UpdateHarness {
 public:
  UpdateHarness();

  // Registers the updater; `adjust` may change its settings first.
  void register_updater(const std::function<void(app_update::UpdaterConfig&)>& adjust = {});
  std::string update_log() const;
  std::filesystem::path install_root() const { return dir.path() / "install"; }
  // Serves a signed package under `path` and a manifest for it under `slug`.
  void serve_release(const std::string& slug, const std::string& version, const std::string& path,
                     const ByteVector& package, const std::string& trusted_comment);
  // Puts a found update for `url` straight into the pending state.
  void set_pending(const std::string& version, const std::string& url, const std::string& signature_base64);
  shell::Channel channel() const { return shell::Channel{1, app.channels}; }

  TempDir dir;
  shell::AppHandle app;
  std::shared_ptr<app_update::PendingUpdateState> pending =
      std::make_shared<app_update::PendingUpdateState>();
  std::shared_ptr<RecordingChannels> channels = std::make_shared<RecordingChannels>();
  std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
  std::shared_ptr<app_update::Updater> updater;
  MinisignKey key;
  LoopbackServer server;
};

}  // namespace test_support
