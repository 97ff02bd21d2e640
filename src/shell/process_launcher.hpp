#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace shell {

// The error text of a launch whose program is not installed.
inline constexpr std::string_view kProgramNotFound = "program not found";

// Starts other programs (system settings pages, installers). Tests register
// a fake in the app's StateRegistry under this type.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Starts argv[0], looked up on PATH, with the host's environment and
  // standard streams, and does not wait for it. Fails with kProgramNotFound
  // when the program does not exist.
  virtual Result<void> launch(const std::vector<std::string>& argv) = 0;
};

std::shared_ptr<ProcessLauncher> system_process_launcher();

}  // namespace shell
