/*
 * Starts other programs detached from this one through GLib, and ends this process without running
 * destructors. The launcher is one shared, stateless object created on first use.
 */
#include "shell/process_launcher.hpp"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "shell/file_modes.hpp"

namespace shell {
namespace {

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
struct GFree {
  void operator()(char* p) const { g_free(p); }
};

class SpawningLauncher final : public ProcessLauncher {
 public:
  Result<void> launch(const std::vector<std::string>& argv) override {
    if (argv.empty()) return fail(std::string(kProgramNotFound));
    // Looked up first so that a missing program gives the fixed kProgramNotFound text rather than
    // GLib's own message.
    std::unique_ptr<char, GFree> found(g_find_program_in_path(argv[0].c_str()));
    if (!found) return fail(std::string(kProgramNotFound));
    std::vector<char*> args;
    // The pointers borrow from argv, which stays alive throughout the call; the list must end with
    // a null pointer.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    GError* raw = nullptr;
    // Without DO_NOT_REAP_CHILD GLib reaps the child itself, so nothing is left to wait for.
    const gboolean ok = g_spawn_async(
        nullptr, args.data(), nullptr,
        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_CHILD_INHERITS_STDIN),
        [](gpointer) {
          ::setsid();
          ::umask(user_file_creation_mask());
        },
        nullptr, nullptr, &raw);
    // Takes ownership of the GError, if one was set, so each return path frees it.
    std::unique_ptr<GError, GErrorFree> error(raw);
    if (!ok) return fail(error ? error->message : "could not start " + argv[0]);
    return {};
  }
};

}  // namespace

void ProcessLauncher::exit_process(int code) {
  // _Exit does not flush C streams, so buffered output would be lost without this.
  std::fflush(nullptr);
  std::_Exit(code);
}

std::shared_ptr<ProcessLauncher> system_process_launcher() {
  static auto launcher = std::make_shared<SpawningLauncher>();
  return launcher;
}

}  // namespace shell
