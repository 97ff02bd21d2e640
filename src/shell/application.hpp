#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/app_handle.hpp"
#include "shell/context.hpp"
#include "shell/result.hpp"
#include "shell/router.hpp"
#include "shell/window_geometry.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace shell {

// Called once on the main thread after the main window exists and before any
// command is handled; an error stops the program ("Failed to setup app: {}").
// main_window is null when there is no window labelled "main".
using SetupHook =
    std::function<Result<void>(const AppHandle& app, const Context& context, WindowGeometry* main_window)>;

class App;
class InstanceLock;

// The per-user application data folder: $XDG_DATA_HOME/<identifier>.
std::filesystem::path app_data_dir(const std::string& identifier);

// Collects what the program hands the shell before the application exists.
class Builder {
 public:
  Builder();

  // One instance per type; a second registration of a type keeps the first.
  template <class T>
  Builder& manage(std::shared_ptr<T> state) {
    states_->manage(std::move(state));
    return *this;
  }
  StateRegistry& states() { return *states_; }
  Builder& invoke_handler(CommandHandler handler);
  Builder& setup(SetupHook hook);
  // Sees every web view the shell creates, before it loads anything
  // (measurements and diagnostics).
  Builder& on_web_view(std::function<void(WebKitWebView*)> hook);
  // The lock that makes this the only running program for its data folder;
  // held until the application ends, and answering later starts' requests.
  Builder& instance_lock(std::shared_ptr<InstanceLock> lock);

  // Fails when the display cannot be opened.
  Result<std::unique_ptr<App>> build(Context context);

 private:
  std::shared_ptr<StateRegistry> states_;
  CommandHandler handler_;
  SetupHook setup_;
  std::function<void(WebKitWebView*)> web_view_hook_;
  std::shared_ptr<InstanceLock> instance_lock_;
};

// The built application. run() hands the main thread to the event loop and
// returns the exit status when the last window has closed and the work still
// running has ended.
class App {
 public:
  struct Impl;
  explicit App(std::unique_ptr<Impl> impl);
  ~App();
  int run();

 private:
  std::unique_ptr<Impl> impl_;
};

// The end of the event loop: writes the stores' pending saves, stops the
// runtime (running work sees stopping() and ends early) and waits for its
// threads. Main thread only.
void finish_running_work(const AppHandle& app);

}  // namespace shell
