/*
 * Assembles and runs the desktop application on GTK and WebKit. Builder collects the handler,
 * hooks, lock and shared state; build() copies them into an App::Impl whose address goes to GTK's
 * activate signal. run() enters the event loop, and on_activate then prepares folders, runtime and
 * web context, opens the configured windows and calls the setup hook. The AppHandle is filled in
 * stages along that path, so its order matters. Once the loop ends, the stores are flushed and the
 * runtime is joined.
 */
#include "shell/application.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <system_error>

#include "shell/app_scheme.hpp"
#include "shell/app_uri.hpp"
#include "shell/automation.hpp"
#include "shell/save_choosers.hpp"
#include "shell/single_instance.hpp"
#include "shell/store_plugin.hpp"
#include "shell/bridge.hpp"
#include "shell/fatal.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/input_stamps.hpp"
#include "shell/main_window.hpp"
#include "shell/native_heap.hpp"
#include "shell/page_recovery.hpp"
#include "shell/render_mode.hpp"
#include "shell/script_heap.hpp"
#include "shell/web_sinks.hpp"
#include "shell/web_view.hpp"

namespace shell {

namespace fs = std::filesystem;

// Must stay at one address, since the activate signal, the chooser callback and the app scheme
// keep pointers into it. `context` is declared before `web_context` so that it is destroyed after
// it.
struct App::Impl {
  Context context;
  std::shared_ptr<StateRegistry> states;
  CommandHandler handler;
  SetupHook setup;
  std::function<void(WebKitWebView*)> web_view_hook;
  std::shared_ptr<InstanceLock> instance_lock;
  bool automation = false;
  GObjectPtr<GtkApplication> application;
  GObjectPtr<WebKitWebContext> web_context;
  // Not owned; null until a window labelled "main" has been opened.
  GtkWindow* main_window = nullptr;
  AppHandle handle;
};

namespace {

std::string page_uri(const WindowConfig& config) {
  // The entry page answers the site's root, so the page sees the path "/".
  return std::string(kAppOrigin) + "/" + (config.url == "index.html" ? std::string() : config.url);
}

void make_folders(AppHandle& handle, const std::string& identifier) {
  handle.data_dir = app_data_dir(identifier);
  handle.log_dir = handle.data_dir / "logs";
  std::error_code error;
  // Creates the data folder too, as the parent of the logs; folders that already exist are no
  // error.
  fs::create_directories(handle.log_dir, error);
  if (error) fatal("Failed to setup app: cannot create " + handle.log_dir.string() + ": " + error.message());
}

GObjectPtr<WebKitWebContext> make_web_context(const App::Impl& app) {
  const auto data = app.handle.data_dir / "webview";
  const auto cache = fs::path(g_get_user_cache_dir()) / app.context.package.identifier / "webview";
  GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  // The web context takes its own reference, so the manager may be released on return.
  GObjectPtr<WebKitWebContext> web_context(webkit_web_context_new_with_website_data_manager(manager.get()));
  register_app_scheme(web_context.get(), app.context);
  return web_context;
}

void on_view_close(WebKitWebView* view, gpointer) {
  // A view outside a window is its own toplevel, hence the type test before destroying.
  if (GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view)); GTK_IS_WINDOW(top)) gtk_widget_destroy(top);
}

void open_window(App::Impl& app, const WindowConfig& config) {
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  WebKitWebView* view = create_web_view(app.web_context.get(), content.get(), app.automation);
  const bool is_main = config.label == "main";
  // Events, channels and zoom are bound to the main view alone. They are set before the bridge
  // receives the handle; without a "main" window they stay null.
  if (is_main) {
    app.handle.events = make_web_view_events(view);
    app.handle.channels = make_web_view_channels(view);
    app.handle.window = make_web_view_window(view);
    stamp_input_events(view, app.handle.events);
  }
  CommandHandler handler = app.automation ? with_automation_commands(app.handler) : app.handler;
  install_bridge(content.get(), view, std::move(handler), app.handle);
  if (const std::string hint = software_gl_script(draws_in_software()); !hint.empty()) {
    // Runs at document start, ahead of the page's own scripts, and only in the top frame.
    WebKitUserScript* script = webkit_user_script_new(hint.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);
    webkit_user_script_unref(script);
  }
  recover_page_crashes(view, app.handle);
  // Ending an automation session closes the view; so does window.close().
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), nullptr);
  if (app.automation && is_main) enable_automation(app.web_context.get(), view, app.context.package);
  if (app.web_view_hook) app.web_view_hook(view);

  GtkWindow* window = create_window(app.application.get(), config, app.context.package, view);
  if (is_main) app.main_window = window;
  gtk_widget_show_all(GTK_WIDGET(window));
  // Loading comes last so that the bridge, scripts and hooks are in place when the page starts.
  webkit_web_view_load_uri(view, page_uri(config).c_str());
}

void on_activate(GtkApplication*, gpointer data) {
  auto& app = *static_cast<App::Impl*>(data);
  // A repeated activation only raises the existing window instead of building everything again.
  if (app.main_window) {
    gtk_window_present(app.main_window);
    return;
  }
  make_folders(app.handle, app.context.package.identifier);
  app.handle.states = app.states;
  app.handle.runtime = std::make_shared<Runtime>();
  // Reads the window at call time, because it is still null when the chooser is installed.
  install_save_chooser(*app.states, app.automation, [&app] { return app.main_window; });
  app.web_context = make_web_context(app);
  for (const auto& config : app.context.windows) open_window(app, config);
  if (app.instance_lock) app.instance_lock->watch_present_requests(app.main_window);

  auto geometry = app.main_window ? window_geometry(app.main_window) : nullptr;
  // Page loads have only been started and their requests wait for the event loop, so the hook can
  // finish its registrations first. The geometry object dies when this function returns; the hook
  // must not keep its pointer.
  if (app.setup) {
    if (auto done = app.setup(app.handle, app.context, geometry.get()); !done) {
      fatal("Failed to setup app: " + done.error());
    }
  }
}

}  // namespace

fs::path app_data_dir(const std::string& identifier) { return fs::path(g_get_user_data_dir()) / identifier; }

// The registry exists from the start so that manage() works at once; build() shares it with the
// application rather than copying it.
Builder::Builder() : states_(std::make_shared<StateRegistry>()) {}

Builder& Builder::instance_lock(std::shared_ptr<InstanceLock> lock) {
  instance_lock_ = std::move(lock);
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::on_web_view(std::function<void(WebKitWebView*)> hook) {
  web_view_hook_ = std::move(hook);
  return *this;
}

Result<std::unique_ptr<App>> Builder::build(Context context) {
  choose_render_mode();
  choose_script_heap_mode();
  choose_native_heap_mode();
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
  auto impl = std::make_unique<App::Impl>();
  impl->states = states_;
  impl->handler = handler_;
  impl->setup = setup_;
  impl->web_view_hook = web_view_hook_;
  impl->instance_lock = instance_lock_;
  impl->automation = automation_requested();
  // GTK's own uniqueness check is off, so each process activates itself; the instance lock handles
  // later starts.
  impl->application.reset(gtk_application_new(context.package.identifier.c_str(), G_APPLICATION_NON_UNIQUE));
  if (!impl->application) return fail("invalid application identifier " + context.package.identifier);
  // Moved only now, because the identifier is still needed above.
  impl->context = std::move(context);
  g_signal_connect(impl->application.get(), "activate", G_CALLBACK(on_activate), impl.get());
  return std::make_unique<App>(std::move(impl));
}

App::App(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the pointer needs the complete Impl.
App::~App() = default;

int App::run() {
  // GTK gets no arguments, so it does not interpret the program's command line.
  const int status = g_application_run(G_APPLICATION(impl_->application.get()), 0, nullptr);
  finish_running_work(impl_->handle);
  return status;
}

void finish_running_work(const AppHandle& app) {
  // Pending debounced store saves reach disk before the process ends; the
  // runtime is stopped and joined here, on the main thread, never from one of its own.
  flush_stores(app);
  // The runtime is created on activation, so it is null if that never happened.
  if (!app.runtime) return;
  app.runtime->stop();
  app.runtime->join();
}

}  // namespace shell
