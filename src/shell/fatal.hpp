#pragma once
#include <functional>
#include <string_view>

namespace shell {

// Stops the program: one line on standard error, exit status 101. For
// start-up failures nothing can recover from; never shown in a window.
[[noreturn]] void fatal(std::string_view message);
// The same, with `before_exit` run between the line and the exit (to tell
// the user in a dialog).
[[noreturn]] void fatal(std::string_view message, const std::function<void()>& before_exit);

}  // namespace shell
