#pragma once
#include "shell/invoke.hpp"

namespace shell {

// Permission check for "plugin:NAME|COMMAND" names: true when the page's
// grant holds the command.
bool acl_allows(const std::string& full_name);

// Routes a granted plugin command to its plugin; false when no plugin
// handles the name.
bool dispatch_plugin(Invoke invoke);

}  // namespace shell
