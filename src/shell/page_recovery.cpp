/*
 * Brings a page back after its web process dies, or replaces it with a static message when it dies
 * again too soon. The termination handler asks the policy and starts the load; the load handler
 * logs when a reload has finished. Both work on one Watch, tied to the view's lifetime.
 */
#include "shell/page_recovery.hpp"

#include <webkit2/webkit2.h>

#include <string>

#include "shell/log_file.hpp"

namespace shell {
namespace {

constexpr const char* kLogFile = "shell.log";

constexpr const char* kGaveUpPage =
    "<!doctype html><meta charset=\"utf-8\"><title>Tempovia</title>"
    "<body style=\"font-family:system-ui,sans-serif;margin:3em\">"
    "<p>页面多次意外退出，请关闭并重新打开程序。已保存的训练记录不受影响。</p></body>";

struct Watch {
  // Borrowed, so the app handle must outlive the view.
  const AppHandle* app;
  PageCrashPolicy policy;
  // Set when a reload starts and cleared when it finishes, so ordinary page loads are not logged
  // as recoveries.
  bool reloading = false;
};

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  // The host ended the process itself, so this is no crash.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto& watch = *static_cast<Watch*>(data);
  const std::string cause = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "内存超出限制" : "崩溃";
  if (watch.policy.should_reload(PageCrashPolicy::Clock::now())) {
    append_log_line(*watch.app, kLogFile, "窗口：", "页面进程意外退出（" + cause + "），重新载入页面");
    watch.reloading = true;
    webkit_web_view_reload(view);
  } else {
    append_log_line(*watch.app, kLogFile, "窗口：", "页面进程再次意外退出（" + cause + "），不再重新载入");
    webkit_web_view_load_html(view, kGaveUpPage, nullptr);
  }
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& watch = *static_cast<Watch*>(data);
  if (event != WEBKIT_LOAD_FINISHED || !watch.reloading) return;
  watch.reloading = false;
  append_log_line(*watch.app, kLogFile, "窗口：", "页面已重新载入");
}

}  // namespace

bool PageCrashPolicy::should_reload(Clock::time_point now) {
  // Only granted reloads move the time stamp. After a reload at 0 s, a crash at 9 s is refused,
  // while one at 10 s is reloaded and starts a new window.
  if (last_reload_ && now - *last_reload_ < kRetryWindow) return false;
  last_reload_ = now;
  return true;
}

// Call once per view: storing under the same key again would free the watch that the earlier
// handlers still use.
void recover_page_crashes(WebKitWebView* view, const AppHandle& app) {
  auto* watch = new Watch{&app, {}};
  // The view owns the watch both handlers share.
  g_object_set_data_full(G_OBJECT(view), "tempovia-page-recovery", watch,
                         [](gpointer data) { delete static_cast<Watch*>(data); });
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), watch);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), watch);
}

}  // namespace shell
