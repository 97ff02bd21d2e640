#pragma once
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace shell {

// Undoes percent-encoding (encodeURIComponent's and a URI path's). A
// malformed escape or an encoded NUL is an error.
Result<std::string> percent_decode(std::string_view text);

}  // namespace shell
