#include "app_update/update_install.hpp"

#include <exception>

#include "app_update/update_log.hpp"
#include "shell/store_plugin.hpp"

namespace app_update {
namespace {

shell::json length_json(const std::optional<std::uint64_t>& length) {
  return length ? shell::json(*length) : shell::json(nullptr);
}

}  // namespace

shell::json update_progress_json(const UpdateProgressEvent& event) {
  shell::json message = shell::json::object();
  if (const auto* started = std::get_if<UpdateStarted>(&event)) {
    message["event"] = "started";
    message["contentLength"] = length_json(started->content_length);
  } else if (const auto* progress = std::get_if<UpdateProgress>(&event)) {
    message["event"] = "progress";
    message["downloaded"] = progress->downloaded;
    message["contentLength"] = length_json(progress->content_length);
  } else {
    message["event"] = "finished";
  }
  return message;
}

shell::Result<void> send_update_progress(const UpdateProgressEvent& event, const shell::Channel& channel) {
  try {
    channel.send(update_progress_json(event));
  } catch (const std::exception& e) {
    return shell::fail(e.what());
  }
  return {};
}

std::string format_installed_restart(const std::string& version) {
  return "已安装 " + version + "，重新启动";
}

void app_update_cancel(PendingUpdateState& pending) {
  std::lock_guard lock(pending.mutex);
  pending.cancelled = true;
}

shell::Result<void> app_update_install(const shell::AppHandle& app, PendingUpdateState& pending,
                                       const shell::Channel& on_event) {
  std::optional<FoundUpdate> taken;
  {
    std::lock_guard lock(pending.mutex);
    taken.swap(pending.update);
  }
  if (!taken) return shell::fail("没有待安装的更新");
  const FoundUpdate& update = *taken;

  std::uint64_t received = 0;
  bool started = false;
  // Sends may fail (the page is gone); the download goes on regardless.
  auto on_chunk = [&](std::uint64_t length, std::optional<std::uint64_t> content_length) {
    if (!started) {
      started = true;
      (void)send_update_progress(UpdateStarted{content_length}, on_event);
    }
    received += length;
    (void)send_update_progress(UpdateProgress{received, content_length}, on_event);
  };
  auto on_finish = [&] { (void)send_update_progress(UpdateFinished{}, on_event); };

  // The user went on without the update, or the program is closing: the
  // download ends, and a finished install does not restart the program.
  const auto cancelled = [&pending, runtime = app.runtime] {
    return pending.is_cancelled() || (runtime && runtime->stopping());
  };
  if (auto installed = updater_download_install(update, on_chunk, on_finish, cancelled); !installed) {
    const std::string message = "安装 " + update.version + " 失败：" + installed.error();
    append_update_log(app, message);
    return shell::fail(message);
  }
  if (cancelled()) {
    // Installed, but the user went on without it: the next start runs it.
    return shell::fail(std::string(kUpdateCancelled));
  }
  append_update_log(app, format_installed_restart(update.version));
  // The restart ends this process at once, past every destructor: pending
  // automatic saves of the stores must reach disk first.
  shell::flush_stores(app);
  if (auto restarted = restart_app(*update.updater); !restarted) {
    // Installed, but the new program did not start: this one keeps running
    // and the next start picks up the new version.
    const std::string message = "安装 " + update.version + " 失败：" + restarted.error();
    append_update_log(app, message);
    return shell::fail(message);
  }
  return {};
}

}  // namespace app_update
