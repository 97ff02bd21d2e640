#pragma once
#include <chrono>
#include <optional>

#include "shell/app_handle.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace shell {

// Whether a page whose web process died should be loaded again. It is, unless
// it died again soon after the last reload: a page that cannot stay up is not
// reloaded for ever.
class PageCrashPolicy {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kRetryWindow{10};

  bool should_reload(Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_reload_;
};

// Reloads `view`'s page when its web process crashes or is ended for using too
// much memory, so the window never stays blank; saved data is in the host's
// files, only a round in progress is lost. Each crash is logged in the log
// folder, and so is the reloaded page once it has loaded. A page that keeps
// crashing gets a short message instead.
void recover_page_crashes(WebKitWebView* view, const AppHandle& app);

}  // namespace shell
