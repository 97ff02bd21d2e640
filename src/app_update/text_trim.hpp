#pragma once
#include <string_view>

namespace app_update {

// Strips every Unicode White_Space character (UTF-8) from both ends.
std::string_view trim_white_space(std::string_view text);

}  // namespace app_update
