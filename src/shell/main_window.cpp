/*
 * Builds the program's GTK window and reports its geometry in physical pixels. GDK measures in
 * logical pixels, so the size queries multiply by a scale factor before returning. create_window
 * sets the window up and puts the web view in it but leaves showing it to the caller.
 * window_geometry wraps such a window in an adapter that borrows the pointer.
 */
#include "shell/main_window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gobject_ptr.hpp"

namespace shell {
namespace {

// A work area of 1920x1040 at scale 2 comes back as 3840x2080. A null monitor gives nullopt, so
// callers can pass on GDK's answer unchecked.
std::optional<PixelSize> work_area(GdkMonitor* monitor) {
  if (!monitor) return std::nullopt;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  if (area.width < 0 || area.height < 0) return std::nullopt;
  return PixelSize{static_cast<std::uint32_t>(area.width * scale),
                   static_cast<std::uint32_t>(area.height * scale)};
}

class GtkWindowGeometry final : public WindowGeometry {
 public:
  explicit GtkWindowGeometry(GtkWindow* window) : window_(window) {}

  std::optional<PixelSize> outer_size() const override {
    // The GdkWindow exists only once the widget is realized; before that there is no size to
    // report.
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk) return std::nullopt;
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    const int scale = gdk_window_get_scale_factor(gdk);
    return PixelSize{static_cast<std::uint32_t>(frame.width * scale),
                     static_cast<std::uint32_t>(frame.height * scale)};
  }
  std::optional<PixelSize> current_monitor_work_area() const override {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk) return std::nullopt;
    return work_area(gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk));
  }
  // Needs only the display, so it can answer before the window is realized. GDK returns null where
  // no primary monitor is known, and work_area turns that into nullopt.
  std::optional<PixelSize> primary_monitor_work_area() const override {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    return display ? work_area(gdk_display_get_primary_monitor(display)) : std::nullopt;
  }
  void maximize() override { gtk_window_maximize(window_); }

 private:
  // Borrowed: the GtkWindow must outlive this object.
  GtkWindow* window_;
};

void set_icon(GtkWindow* window, const PackageInfo& package) {
  const auto side = static_cast<int>(package.icon_size);
  // Four bytes per pixel, tightly packed: a side of 32 needs exactly 4096 bytes. For any other
  // length the window keeps its default icon, as the pixbuf would read by side and row stride
  // alone.
  if (side == 0 || package.icon_rgba.size() != static_cast<size_t>(side) * side * 4) return;
  GBytes* bytes = g_bytes_new(package.icon_rgba.data(), package.icon_rgba.size());
  GObjectPtr<GdkPixbuf> icon(
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, side, side, side * 4));
  // The pixbuf holds its own reference to the bytes.
  g_bytes_unref(bytes);
  gtk_window_set_icon(window, icon.get());
}

}  // namespace

GtkWindow* create_window(GtkApplication* application, const WindowConfig& config, const PackageInfo& package,
                         WebKitWebView* view) {
  auto* window = GTK_WINDOW(gtk_application_window_new(application));
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  GdkGeometry hints{};
  hints.min_width = config.min_width;
  hints.min_height = config.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  set_icon(window, package);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  return window;
}

std::unique_ptr<WindowGeometry> window_geometry(GtkWindow* window) {
  return std::make_unique<GtkWindowGeometry>(window);
}

}  // namespace shell
