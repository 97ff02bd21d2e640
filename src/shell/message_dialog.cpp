/*
 * Shows a modal error dialog and blocks in a nested main loop until it is answered.
 */
#include "shell/message_dialog.hpp"

#include <gtk/gtk.h>

namespace shell {

void show_error_dialog(const std::string& title, const std::string& text) {
  // Unlike gtk_init, this returns false without a display instead of ending the process.
  if (!gtk_init_check(nullptr, nullptr)) return;
  // The "%s" keeps percent signs in the messages from being read as format directives.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                                             "%s", title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Tempovia");
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Lets the window system take the dialog down before the process ends.
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace shell
