#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "shell/result.hpp"

namespace app_update {

// Starting another program and ending this one; a fake stands in for tests.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Starts the program detached from this process; does not wait for it.
  virtual shell::Result<void> start(const std::filesystem::path& executable,
                                    const std::vector<std::string>& args) = 0;
  // Ends this process at once with the code (the production one does not return).
  virtual void exit_process(int code) = 0;
};

class PosixProcessLauncher final : public ProcessLauncher {
 public:
  shell::Result<void> start(const std::filesystem::path& executable,
                            const std::vector<std::string>& args) override;
  void exit_process(int code) override;
};

}  // namespace app_update
