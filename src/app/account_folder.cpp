#include "app/account_folder.hpp"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <system_error>

#include "app/private_files.hpp"
#include "app/training_store.hpp"
#include "shell/file_io.hpp"

namespace app {
namespace fs = std::filesystem;
using shell::fail;
using shell::Result;

namespace {

Result<void> write_checked(const fs::path& path, const std::string& bytes) {
  if (auto written = shell::replace_file_atomically(path, bytes); !written) return written;
  auto back = shell::read_whole_file(path);
  if (!back) return fail(back.error());
  if (*back != bytes) return fail("写入后读回的内容不一致");
  return {};
}

bool is_rewritten(const std::string& name) {
  return name == kSessionLogName || name == kMetaName || name == kMetaBackupName;
}

// The digests describe the old log only: a new log would seem covered once it is as long.
bool describes_old_log(const std::string& name) { return name == kDigestsName; }

// Hard links (copies where links fail) of the old folder's other files.
Result<void> carry_over(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->symlink_status(ec).type() != fs::file_type::regular || is_rewritten(name) ||
        describes_old_log(name) || is_stale_temp_name(name))
      continue;
    std::error_code link;
    fs::create_hard_link(it->path(), to / name, link);
    if (link && !fs::copy_file(it->path(), to / name, link)) return fail(name + "：" + link.message());
  }
  if (ec) return fail(ec.message());
  return {};
}

Result<void> stage(const fs::path& staged, const fs::path& target, const AccountFolder& folder) {
  if (auto made = make_private_dirs(staged); !made) return made;
  if (!folder.session_log.empty()) {
    if (auto w = write_checked(staged / kSessionLogName, folder.session_log); !w) return w;
  }
  if (auto w = write_checked(staged / kMetaName, folder.meta); !w) return w;
  if (folder.meta_backup) {
    if (auto w = write_checked(staged / kMetaBackupName, *folder.meta_backup); !w) return w;
  }
  std::error_code ec;
  if (fs::is_directory(target, ec)) {
    if (auto carried = carry_over(target, staged); !carried) return carried;
  }
  sync_dir(staged);
  return {};
}

}  // namespace

Result<void> install_account_folder(const fs::path& root, const std::string& account_id,
                                    const AccountFolder& folder,
                                    const std::function<void(std::string_view)>& probe) {
  const auto step = [&](std::string_view point) {
    if (probe) probe(point);
  };
  const fs::path target = root / account_id;
  const fs::path staged = root / (account_id + ".staged");
  std::error_code ec;
  fs::remove_all(staged, ec);  // what an interrupted install left
  if (auto staging = stage(staged, target, folder); !staging) {
    fs::remove_all(staged, ec);  // give back the room on a full disk
    return staging;
  }
  step("replace:staged");
  const bool replacing = fs::symlink_status(target, ec).type() != fs::file_type::not_found;
  if (!replacing) {
    fs::rename(staged, target, ec);
    if (ec) {
      fs::remove_all(staged, ec);
      return fail(ec.message());
    }
    sync_dir(root);
    return {};
  }
  // One step swaps the two folders; the old one is then at the staged name.
  if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
    const int error = errno;
    fs::remove_all(staged, ec);
    return fail(shell::os_error_text(error));
  }
  sync_dir(root);
  step("replace:swapped");
  fs::remove_all(staged, ec);  // a leftover goes with the next install or start
  return {};
}

}  // namespace app
