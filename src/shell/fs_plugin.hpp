#pragma once
#include <string>
#include <string_view>

#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace shell {

// Handles "plugin:fs|COMMAND". Files are written only to paths the save
// dialog returned in this run.
void fs_command(std::string_view command, Invoke& invoke);

}  // namespace shell
