/*
 * Ends the process through std::_Exit, which runs no destructors or atexit handlers, so stdio
 * buffers are flushed by hand first.
 */
#include "shell/fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace shell {

void fatal(std::string_view message) { fatal(message, {}); }

void fatal(std::string_view message, const std::function<void()>& before_exit) {
  std::string line = "tempovia: " + std::string(message) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  if (before_exit) before_exit();
  std::fflush(nullptr);
  std::_Exit(101);
}

}  // namespace shell
