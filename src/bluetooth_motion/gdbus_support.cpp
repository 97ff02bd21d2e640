/*
 * Turns GLib errors into text and matches them against D-Bus error names, treating remote errors
 * apart from local ones.
 */
#include "bluetooth_motion/gdbus_support.hpp"

namespace bluetooth_motion::gdbus {

std::string error_text(const GError* error) {
  if (!error) return "unknown error";
  if (g_dbus_error_is_remote_error(error)) {
    std::unique_ptr<gchar, decltype(&g_free)> name(g_dbus_error_get_remote_error(error), g_free);
    // Stripping edits the message in place, so it is done on a copy.
    // "GDBus.Error:org.bluez.Error.Failed: Operation failed" becomes "Operation failed", and the
    // name is put back in front.
    GError* copy = g_error_copy(error);
    g_dbus_error_strip_remote_error(copy);
    std::string text = std::string(name ? name.get() : "") + ": " + copy->message;
    g_error_free(copy);
    return text;
  }
  return error->message ? error->message : "unknown error";
}

bool is_remote_error(const GError* error, const char* name) {
  if (!error || !g_dbus_error_is_remote_error(error)) return false;
  std::unique_ptr<gchar, decltype(&g_free)> remote(g_dbus_error_get_remote_error(error), g_free);
  return remote && g_strcmp0(remote.get(), name) == 0;
}

}  // namespace bluetooth_motion::gdbus
