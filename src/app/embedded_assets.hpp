#pragma once
#include "shell/assets.hpp"

namespace app {

// The front end compiled into the executable (generated at build time from
// web/dist by cmake/embed_assets.cpp).
shell::AssetSet embedded_assets();

}  // namespace app
