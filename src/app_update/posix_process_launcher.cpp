#include <spawn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app_update/process_launcher.hpp"

extern char** environ;

namespace app_update {

shell::Result<void> PosixProcessLauncher::start(const std::filesystem::path& executable,
                                                const std::vector<std::string>& args) {
  std::vector<std::string> owned;
  owned.push_back(executable.string());
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The new program gets a session of its own so it outlives this one.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, owned[0].c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0)
    return shell::fail(owned[0] + ": " + std::strerror(rc) + " (os error " + std::to_string(rc) + ")");
  return {};
}

void PosixProcessLauncher::exit_process(int code) {
  // Other threads (the window loop, device readers) are still running, so
  // skip static destructors and end the process directly.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace app_update
