/*
 * Decides whether a page may call a plugin command, using a fixed allow list. A full name is split
 * into plugin and command, the plugin's grant is looked up, and the command must appear in it word
 * for word. Whatever does not parse or is not listed is refused, so a new command stays closed
 * until it is added to the table.
 */
#include "shell/acl.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "shell/plugins.hpp"

namespace shell {
namespace {

// Holds views, not copies; the table fills them from string literals, which live as long as the
// program.
struct Grant {
  std::string_view plugin;
  std::vector<std::string_view> commands;
};

// What the main window's embedded page may call: the shell's default sets,
// the open and save dialogs, text reading and file writing, the whole store.
// Message, ask and confirm dialogs, other file operations, the updater and
// window/webview changes other than zoom stay refused.
const std::array<Grant, 12>& grants() {
  // Built on the first call and shared afterwards. The array size must follow the number of
  // plugins: an extra row does not compile, while a missing one leaves an empty grant at the end.
  static const std::array<Grant, 12> table{{
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "supports_multiple_windows", "version", "shell_version"}},
      {"dialog", {"open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"fs", {"open", "read_text_file", "write", "write_file", "write_text_file"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"resources", {"close"}},
      {"store",
       {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload", "reset",
        "save", "set", "values"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
        "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
        "set_visible"}},
      {"webview",
       {"get_all_webviews", "internal_toggle_devtools", "set_webview_zoom", "webview_position",
        "webview_size", "webview_zoom"}},
      {"window", {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
                  "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
                  "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
                  "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
                  "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
                  "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
                  "scale_factor",       "scene_identifier",   "theme",           "title"}},
  }};
  return table;
}

}  // namespace

// The returned views point into the caller's text, so that text must outlive the result.
std::optional<PluginCommand> split_plugin_command(std::string_view full_name) {
  constexpr std::string_view prefix = "plugin:";
  if (!full_name.starts_with(prefix)) return std::nullopt;
  full_name.remove_prefix(prefix.size());
  const auto bar = full_name.find('|');
  // Both names must be non-empty: "plugin:|open" and "plugin:fs|" are refused. Only the first bar
  // splits, so "plugin:fs|a|b" yields the command "a|b", which no grant lists.
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == full_name.size()) return std::nullopt;
  return PluginCommand{full_name.substr(0, bar), full_name.substr(bar + 1)};
}

// A name without the "plugin:" prefix is refused here as well, because it does not split.
bool acl_allows(const std::string& full_name) {
  const auto parts = split_plugin_command(full_name);
  if (!parts) return false;
  for (const auto& grant : grants()) {
    if (grant.plugin != parts->plugin) continue;
    // The first row for a plugin settles the answer, so a second row with the same name would have
    // no effect; extend the existing row instead. Commands count per plugin: "open" is granted to
    // dialog and fs but not to path.
    return std::find(grant.commands.begin(), grant.commands.end(), parts->command) != grant.commands.end();
  }
  return false;
}

std::string acl_refusal(const std::string& full_name) {
  return "Command " + full_name + " not allowed by ACL";
}

}  // namespace shell
