#include "shell/render_mode.hpp"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace shell {

bool has_render_node(const std::filesystem::path& dri_dir) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(dri_dir, error), end; !error && it != end;
       it.increment(error)) {
    if (std::string_view(it->path().filename().c_str()).starts_with("renderD")) return true;
  }
  return false;
}

void choose_render_mode(const std::filesystem::path& dri_dir) {
  if (!has_render_node(dri_dir)) ::setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
}

}  // namespace shell
