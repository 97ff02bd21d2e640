/*
 * Fits the main window to its monitor, then registers the updater with the public key from the
 * context's plugin settings. The window step cannot fail the setup, while the registration's error
 * is returned as it is.
 */
#include "app/setup.hpp"

#include "app_update/updater_setup.hpp"

namespace app {

bool should_maximise(shell::PixelSize outer, shell::PixelSize work_area) {
  // Against a zero width or height, every window with a size would count as too large.
  if (work_area.width == 0 || work_area.height == 0) return false;
  return outer.width > work_area.width || outer.height > work_area.height;
}

void fit_main_window(shell::WindowGeometry* window) {
  if (!window) return;
  auto area = window->current_monitor_work_area();
  if (!area) area = window->primary_monitor_work_area();
  if (!area) return;
  const auto outer = window->outer_size();
  if (!outer) return;
  if (should_maximise(*outer, *area)) window->maximize();
}

shell::Result<void> setup_app(const shell::AppHandle& app, const shell::Context& context,
                              shell::WindowGeometry* main_window) {
  return setup_app(app, context, main_window, app_update::register_updater);
}

shell::Result<void> setup_app(const shell::AppHandle& app, const shell::Context& context,
                              shell::WindowGeometry* main_window, RegisterUpdater register_updater) {
  fit_main_window(main_window);
  if (context.package.identifier == kBaseEditionIdentifier) return {};
  // Points into the context's own string, so the context must outlive the registration call; it
  // stays empty when no string key is found.
  std::string_view pubkey;
  if (auto section = context.plugins.find("updater");
      section != context.plugins.end() && section->is_object()) {
    if (auto key = section->find("pubkey"); key != section->end() && key->is_string()) {
      pubkey = key->get_ref<const std::string&>();
    }
  }
  return register_updater(app, pubkey);
}

}  // namespace app
