#pragma once
#include <filesystem>
#include <string>

namespace shell {

// True when `dri_dir` holds a render node (renderD*), that is when Mesa can
// reach a GPU; without one it falls back to its software rasteriser.
bool has_render_node(const std::filesystem::path& dri_dir);

// Chooses how WebKit paints; must run before the first web view exists (the
// web processes read it from the environment they start with). On a machine
// without a GPU, WebKit's GPU painting worker runs on Mesa's software
// rasteriser, where it has been seen to crash the page (a read past a mapped
// buffer); Skia's own CPU painting is the path meant for such machines. A
// choice already made in the environment is kept.
void choose_render_mode(const std::filesystem::path& dri_dir = "/dev/dri");

// True when the page's WebGL will be drawn by Mesa's software rasteriser: no
// render node, or LIBGL_ALWAYS_SOFTWARE set (Mesa reads any value but 0, n,
// no, f and false as true). WebKit hides the GL renderer's name from pages,
// so the page learns this from the host.
bool draws_in_software(const std::filesystem::path& dri_dir = "/dev/dri");

// A document-start script that tells the page it draws in software
// (`window.__SOFTWARE_GL__`), or an empty one when it does not.
std::string software_gl_script(bool software);

}  // namespace shell
