#include "shell/fs_plugin.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "shell/answer.hpp"
#include "shell/dialog_plugin.hpp"
#include "shell/file_io.hpp"
#include "shell/file_modes.hpp"
#include "shell/percent_decode.hpp"

namespace shell {
namespace fs = std::filesystem;

namespace {

// The whole request is checked on the calling thread; only the write may move.
Result<fs::path> target_of(const Invoke& invoke) {
  auto header = invoke.headers.find("path");
  if (header == invoke.headers.end() || header->second.empty()) {
    return fail("fs " + invoke.name + ": the target path is missing (header `path`)");
  }
  auto decoded = percent_decode(header->second);
  if (!decoded) return fail(decoded.error());
  const fs::path path = fs::path(*decoded).lexically_normal();
  auto grants = dialog_grants(invoke.app);
  if (!grants || !grants->allowed(path)) {
    return fail("forbidden path: " + *decoded +
                " (files are written only where the save dialog was answered)");
  }
  return path;
}

void write_file(Invoke& invoke) {
  auto* bytes = std::get_if<Bytes>(&invoke.body);
  if (!bytes) return invoke.responder.error("fs write_file expects the file's bytes as the request body");
  auto path = target_of(invoke);
  if (!path) return invoke.responder.error(path.error());
  auto write = [responder = invoke.responder, path = *path, data = std::move(*bytes)] {
    auto written = replace_file_atomically(
        path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (!written) return responder.error("cannot write " + path.string() + ": " + written.error());
    // The program's own files are private; a file the user saved where they chose is not.
    if (::chmod(path.c_str(), user_chosen_file_mode()) != 0) {
      return responder.error("cannot write " + path.string() + ": " + os_error_text(errno));
    }
    responder.ok(nullptr);
  };
  if (invoke.app.runtime) {
    invoke.app.runtime->post(std::move(write));
  } else {
    write();
  }
}

}  // namespace

void fs_command(std::string_view command, Invoke& invoke) {
  // Text writes arrive as raw bytes too and follow the same rule.
  if (command == "write_file" || command == "write_text_file") return write_file(invoke);
  invoke.responder.error("fs " + std::string(command) + " is not supported by this program");
}

}  // namespace shell
