#pragma once
#include <string_view>

#include "shell/app_handle.hpp"

namespace shell {

// Echoes "<echo_prefix><message>" to standard error and appends
// "<unix seconds> <message>\n" to `file_name` in the log folder (created when
// missing). Never fails towards the caller: a line that cannot be written is
// lost.
void append_log_line(const AppHandle& app, std::string_view file_name, std::string_view echo_prefix,
                     std::string_view message);

}  // namespace shell
