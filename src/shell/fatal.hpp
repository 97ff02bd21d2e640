#pragma once
#include <string_view>

namespace shell {

// Stops the program: one line on standard error, exit status 101. For
// start-up failures nothing can recover from; never shown in a window.
[[noreturn]] void fatal(std::string_view message);

}  // namespace shell
