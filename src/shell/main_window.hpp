#pragma once
#include <memory>

#include "shell/context.hpp"
#include "shell/window_geometry.hpp"

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkApplication GtkApplication;
typedef struct _WebKitWebView WebKitWebView;

namespace shell {

// Creates (not yet shown) the application window a configuration describes,
// holding the given web view: title, size, minimum size, centred, icon.
GtkWindow* create_window(GtkApplication* application, const WindowConfig& config, const PackageInfo& package,
                         WebKitWebView* view);

// The setup step's view of a GTK window (physical pixels).
std::unique_ptr<WindowGeometry> window_geometry(GtkWindow* window);

}  // namespace shell
