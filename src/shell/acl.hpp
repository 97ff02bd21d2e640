#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// "plugin:NAME|COMMAND" split into its two names.
struct PluginCommand {
  std::string_view plugin;
  std::string_view command;
};
std::optional<PluginCommand> split_plugin_command(std::string_view full_name);

// The refusal the page receives for a plugin command outside the grant.
std::string acl_refusal(const std::string& full_name);

}  // namespace shell
