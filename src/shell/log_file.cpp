/*
 * Writes a message to standard error first and then, stamped with Unix seconds, to a log file, so
 * the echo comes out even when the file part gives up.
 */
#include "shell/log_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>

namespace shell {
namespace {

long long unix_seconds() {
  using namespace std::chrono;
  const auto s = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  // A clock set before 1970 gives 0, not a negative stamp.
  return s < 0 ? 0 : static_cast<long long>(s);
}

}  // namespace

void append_log_line(const AppHandle& app, std::string_view file_name, std::string_view echo_prefix,
                     std::string_view message) {
  const std::string echo = std::string(echo_prefix) + std::string(message) + "\n";
  std::fwrite(echo.data(), 1, echo.size(), stderr);
  std::fflush(stderr);

  // An empty log folder means echo only.
  if (app.log_dir.empty()) return;
  std::error_code ec;
  // The error_code overload reports failure without throwing, so a folder that cannot be made only
  // costs the line.
  std::filesystem::create_directories(app.log_dir, ec);
  if (ec) return;

  const std::string line = std::to_string(unix_seconds()) + " " + std::string(message) + "\n";
  const auto path = app.log_dir / file_name;
  // One append-mode write per line, so concurrent writers never interleave.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
  ::close(fd);
}

}  // namespace shell
