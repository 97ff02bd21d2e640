/*
 * Hands update messages to the shell's log writer under one file name and prefix.
 */
#include "app_update/update_log.hpp"

#include "shell/log_file.hpp"

namespace app_update {

void append_update_log(const shell::AppHandle& app, std::string_view message) {
  shell::append_log_line(app, "update.log", "自动更新：", message);
}

}  // namespace app_update
