#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace shell {

// The error text of a launch whose program is not installed.
inline constexpr std::string_view kProgramNotFound = "program not found";

// Starts other programs (system settings pages, the updated program) and
// ends this one. Tests register a fake in the app's StateRegistry under this
// type, or hand one to the updater.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Starts argv[0] (a path, or a name looked up on PATH) with the host's
  // environment and standard streams and the user's own file-creation mask,
  // in a session of its own, so it outlives this process, and does not wait
  // for it. Fails with kProgramNotFound when
  // the program does not exist.
  virtual Result<void> launch(const std::vector<std::string>& argv) = 0;
  // Ends this process at once with `code`, past static destructors (other
  // threads are still running). Callers write what must survive first.
  virtual void exit_process(int code);
};

std::shared_ptr<ProcessLauncher> system_process_launcher();

}  // namespace shell
