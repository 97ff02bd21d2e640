#pragma once
#include <string_view>

#include "shell/app_handle.hpp"

namespace app_update {

// Echoes "自动更新：<message>" to standard error and appends
// "<unix seconds> <message>\n" to update.log in the log folder. Never fails
// towards the caller: a line that cannot be written is lost.
void append_update_log(const shell::AppHandle& app, std::string_view message);

}  // namespace app_update
