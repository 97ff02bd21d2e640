#pragma once
#include <string_view>

namespace shell {

// The Content-Type answered for an embedded file, chosen by its extension.
// Text kinds carry their charset; unknown kinds are plain bytes.
std::string_view content_type_for(std::string_view path);

}  // namespace shell
