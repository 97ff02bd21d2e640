/*
 * Writes and reads whole files through POSIX calls, turning errno into error text. Both
 * replacement functions go through replace_via, which writes and syncs a temp file, renames it,
 * then syncs the folder; they differ in who names the temp file and whether it is removed on
 * failure. Folder creation relies on the same folder sync.
 */
#include "shell/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace shell {
namespace fs = std::filesystem;

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closing can report a late write error, so callers that wrote check it.
  int close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Reads errno while the return value is built, before a FileDescriptor destructor can run close
// and overwrite it.
std::unexpected<std::string> fail_errno() { return fail(os_error_text(errno)); }

// On success the descriptor is already closed and holds -1, so the destructor does not close that
// number a second time.
Result<void> write_all_and_sync(FileDescriptor& fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd.get(), data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_errno();
    }
    // A write may take fewer bytes than asked: with 10 left and 4 taken, the loop goes on from the
    // fifth byte with 6 left.
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd.get()) != 0) return fail_errno();
  if (fd.close() != 0) return fail_errno();
  return {};
}

// A new or renamed entry belongs to the folder's own data, which syncing the file does not cover.
// An empty path, the parent of a bare file name, means the current folder.
Result<void> sync_directory(const fs::path& dir) {
  FileDescriptor fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return fail_errno();
  if (::fsync(fd.get()) != 0) return fail_errno();
  return {};
}

// Stays in the target's folder because rename cannot cross file systems. For a/b.txt in process 42
// the first name is a/.b.txt.tmp-42-0; the counter keeps threads of one process apart.
fs::path unique_temp_for(const fs::path& path) {
  static std::atomic<unsigned long> counter{0};
  std::string name = ".";
  name += path.filename().string();
  name += ".tmp-";
  name += std::to_string(::getpid());
  name += '-';
  name += std::to_string(counter.fetch_add(1));
  return path.parent_path() / name;
}

}  // namespace

std::string os_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

namespace {

std::expected<void, ReplaceFailure> replace_via(const fs::path& path, const fs::path& temp,
                                                std::string_view bytes, int create_flags,
                                                bool* created = nullptr) {
  const auto failed = [](ReplaceStep step, std::string text) {
    return std::unexpected(ReplaceFailure{step, std::move(text)});
  };
  FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | create_flags, 0666));
  if (fd.get() < 0) return failed(ReplaceStep::write, os_error_text(errno));
  // Set only after open succeeds, so the caller never unlinks a file that was there before and
  // made O_EXCL fail.
  if (created) *created = true;
  if (auto written = write_all_and_sync(fd, bytes); !written)
    return failed(ReplaceStep::write, written.error());
  if (::rename(temp.c_str(), path.c_str()) != 0) return failed(ReplaceStep::commit, os_error_text(errno));
  if (auto synced = sync_directory(path.parent_path()); !synced)
    return failed(ReplaceStep::commit, synced.error());
  return {};
}

}  // namespace

std::expected<void, ReplaceFailure> replace_file_through(const fs::path& path, const fs::path& temp,
                                                         std::string_view bytes) {
  // O_TRUNC lets a leftover temp file be reused without its old tail surviving behind shorter new
  // bytes.
  return replace_via(path, temp, bytes, O_TRUNC);
}

Result<void> replace_file_atomically(const fs::path& path, std::string_view bytes) {
  const fs::path temp = unique_temp_for(path);
  // O_EXCL: never write through a link or a file someone else placed there.
  bool created = false;
  auto replaced = replace_via(path, temp, bytes, O_EXCL, &created);
  if (replaced) return {};
  if (created) ::unlink(temp.c_str());  // gone already when only the folder flush failed
  return fail(replaced.error().text);
}

Result<void> create_directories_durably(const fs::path& dir) {
  // Walk up to the first folder that exists, then create downwards.
  std::vector<fs::path> missing;
  // With only a present, a/b/c collects a/b/c and a/b; the reverse loop then makes a/b before
  // a/b/c.
  for (fs::path p = dir.lexically_normal(); !p.empty(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return fail(os_error_text(ENOTDIR));
      break;
    }
    if (errno != ENOENT) return fail_errno();
    missing.push_back(p);
    // The root is its own parent, so without this the walk would never end.
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST is accepted because another process may have made the folder since the walk, and a
    // trailing slash lists the same folder twice.
    if (::mkdir(it->c_str(), 0777) != 0 && errno != EEXIST) return fail_errno();
    if (auto synced = sync_directory(it->parent_path()); !synced) return synced;
  }
  if (!missing.empty()) return sync_directory(missing.front());
  return {};
}

Result<std::string> read_whole_file(const fs::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return fail_errno();
  std::string out;
  // Room for the file as long as it is now, so a long file is not copied again as the text grows.
  struct stat st {};
  // Only a hint: the loop reads until read returns 0, whatever size was reported.
  if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size) + 1);
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_errno();
    }
    if (n == 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace shell
