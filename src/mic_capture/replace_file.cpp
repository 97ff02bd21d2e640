/*
 * Writes the bytes to a file beside the target and renames it into place. Until the rename
 * succeeds the target is untouched, and a failing step answers with the system's error text.
 */
#include "mic_capture/replace_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace mic_capture {
namespace {

std::string os_error_text(int error) {
  return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

}  // namespace

shell::Result<void> replace_file(const std::filesystem::path& target, std::span<const std::byte> bytes) {
  const std::filesystem::path temp = target.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return shell::fail(os_error_text(errno));
  std::size_t done = 0;
  // A write may take fewer bytes than asked: with 4 of 10 taken, the next one sends 6 from offset
  // 4.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved before close and unlink, which may change errno. A zero-byte write sets no errno, so
      // EIO is reported.
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      ::unlink(temp.c_str());
      return shell::fail(os_error_text(error));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return shell::fail(os_error_text(error));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return shell::fail(os_error_text(error));
  }
  return {};
}

}  // namespace mic_capture
