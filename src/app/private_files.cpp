/*
 * Creates owner-only folders and tidies the data folder at start. tidy_data_folder narrows the top
 * folder, then walk goes down the tree, removing leftovers that is_stale_temp_name recognises and
 * passing other files and folders to narrow; both count into one UpkeepReport. Failures in this
 * pass are not reported: an entry that cannot be changed is simply not counted.
 */
#include "app/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "shell/file_io.hpp"

namespace app {
namespace fs = std::filesystem;

shell::Result<void> make_private_dirs(const fs::path& dir) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return {};
  if (dir.has_parent_path() && dir.parent_path() != dir) {
    // mkdir creates one level only, so parents come first; the recursion stops at a folder that
    // exists or a path with no parent.
    if (auto parent = make_private_dirs(dir.parent_path()); !parent) return parent;
  }
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return shell::fail(shell::os_error_text(errno));
  sync_dir(dir.parent_path());
  return {};
}

void sync_dir(const fs::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool is_stale_temp_name(const std::string& name) {
  if (name.size() > 1 && name[0] == '.' && name.find(".tmp-") != std::string::npos) return true;
  for (const std::string suffix : {".staged", ".migrating"}) {
    if (name.size() > suffix.size() && name.ends_with(suffix)) return true;
  }
  return false;
}

namespace {

void narrow(const fs::path& path, mode_t wanted, UpkeepReport& report) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
  // A file at 0644 has the excess bits 0044 and becomes 0600; one at 0600 has none, so it is
  // neither changed nor counted.
  if ((st.st_mode & 07777 & ~wanted) == 0) return;
  if (::chmod(path.c_str(), st.st_mode & wanted) == 0) ++report.tightened;
}

// `top` is the data folder itself. Its "webview" folder is WebKit's own
// storage and its "install" folder holds unpacked update packages: both are
// narrowed, never pruned.
bool keeps_its_own_files(const std::string& name) { return name == "webview" || name == "install"; }

void walk(const fs::path& dir, bool remove_temps, bool top, UpkeepReport& report) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path path = it->path();
    const auto type = it->symlink_status(ec).type();
    if (ec) break;
    const std::string name = path.filename().string();
    // The exemption applies to the two names at the top level only, but prune is handed down, so
    // everything below them is exempt too.
    const bool prune = remove_temps && !(top && keeps_its_own_files(name));
    if (prune && is_stale_temp_name(name) && type != fs::file_type::symlink) {
      std::error_code gone;
      // remove_all returns the largest unsigned value on failure, so the count alone would look
      // like success.
      if (fs::remove_all(path, gone) > 0 && !gone) ++report.removed_temps;
      continue;
    }
    if (type == fs::file_type::directory) {
      narrow(path, 0700, report);
      walk(path, prune, false, report);
    } else if (type == fs::file_type::regular) {
      // The owner's bits stay: the installed program must remain executable.
      narrow(path, 0700, report);
    }
  }
}

}  // namespace

UpkeepReport tidy_data_folder(const fs::path& data_dir) {
  UpkeepReport report;
  narrow(data_dir, 0700, report);
  walk(data_dir, true, true, report);
  return report;
}

}  // namespace app
