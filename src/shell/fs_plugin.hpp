#pragma once
#include <string>
#include <string_view>

#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace shell {

// decodeURIComponent's inverse as the page sends header values; malformed
// escapes are an error.
Result<std::string> percent_decode(std::string_view text);

// Handles "plugin:fs|COMMAND". Files are written only to paths the save
// dialog returned in this run.
void fs_command(std::string_view command, Invoke& invoke);

}  // namespace shell
