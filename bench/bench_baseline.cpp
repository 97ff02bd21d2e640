// Baseline: the smallest WebKitGTK program showing a page of the same shape
// (a #root with content), with the same first-paint probe.
#include <gtk/gtk.h>

#include "paint_probe.hpp"

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  add_paint_probe(view);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(view, "<!doctype html><title>baseline</title><div id=root><p>Tempovia</p></div>",
                            "about:blank");
  gtk_main();
  return 0;
}
