#pragma once
#include <optional>
#include <string_view>

#include "shell/app_handle.hpp"
#include "shell/context.hpp"
#include "shell/result.hpp"
#include "shell/window_geometry.hpp"

namespace app {

// The base edition has no updater.
inline constexpr std::string_view kBaseEditionIdentifier = "com.corvina.tempovia";

// Maximise when the window is wider or higher than a non-empty work area
// (equal sizes fit).
bool should_maximise(shell::PixelSize outer, shell::PixelSize work_area);

// Fits the main window to its monitor (the primary one when the current one
// is unknown). Every failure is silent: the window keeps its size.
void fit_main_window(shell::WindowGeometry* window);

using RegisterUpdater = shell::Result<void> (*)(const shell::AppHandle&, std::string_view pubkey);

// The setup step: window fit, then, unless this is the base edition, the
// updater and pending-update registration, whose error is the step's error.
shell::Result<void> setup_app(const shell::AppHandle& app, const shell::Context& context,
                              shell::WindowGeometry* main_window);
shell::Result<void> setup_app(const shell::AppHandle& app, const shell::Context& context,
                              shell::WindowGeometry* main_window, RegisterUpdater register_updater);

}  // namespace app
