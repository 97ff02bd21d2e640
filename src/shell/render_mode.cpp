/*
 * Decides from the render nodes in a directory, and from the environment, whether drawing happens
 * on the CPU, and passes that on to WebKit and to the page.
 */
#include "shell/render_mode.hpp"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace shell {

bool has_render_node(const std::filesystem::path& dri_dir) {
  std::error_code error;
  // The error_code overloads do not throw; a missing or unreadable directory counts as having no
  // render node.
  for (std::filesystem::directory_iterator it(dri_dir, error), end; !error && it != end;
       it.increment(error)) {
    if (std::string_view(it->path().filename().c_str()).starts_with("renderD")) return true;
  }
  return false;
}

void choose_render_mode(const std::filesystem::path& dri_dir) {
  if (!has_render_node(dri_dir)) ::setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
}

bool draws_in_software(const std::filesystem::path& dri_dir) {
  if (const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE")) {
    const std::string_view value(forced);
    for (std::string_view no : {"0", "n", "no", "f", "false"}) {
      // A "no" only lifts the forcing: "0" on a machine without a render node still gives true.
      // The comparison is case-sensitive, so "False" forces software.
      if (value == no) return !has_render_node(dri_dir);
    }
    return true;
  }
  return !has_render_node(dri_dir);
}

std::string software_gl_script(bool software) {
  if (!software) return {};
  return "Object.defineProperty(window, '__SOFTWARE_GL__', { value: true });";
}

}  // namespace shell
