#pragma once
#include <filesystem>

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

}  // namespace shell
