/*
 * Installs a .tar.gz package as a version folder and makes it the current one. The archive is
 * unpacked entry by entry into a staging folder, with each path walked through folder descriptors
 * so that links planted by earlier entries are not followed. Only when the program is found there
 * is the folder renamed to its version name, after which the `current` link is replaced by a
 * rename. Old versions go last, once the switch has succeeded. A failure before the staging folder
 * is moved removes it and leaves `current` as it was.
 */
#include "app_update/package_install.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/file_io.hpp"

namespace app_update {
namespace {

namespace fs = std::filesystem;

// Sole owner of a file descriptor, closed on destruction. It can be moved but not copied, so no
// descriptor is closed twice; -1 means it holds nothing.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    // Without this test, moving an object onto itself would close the descriptor it is meant to
    // keep.
    if (this != &o) {
      reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_;
};

struct ArchiveDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};

std::string os_error(std::string_view what, int err) {
  return std::string(what) + ": " + shell::os_error_text(err);
}

// Empty and "." parts are dropped, so "./a//b/" gives "a" and "b". ".." is kept for the callers to
// judge. The views point into `path`, which must outlive them.
std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const auto part =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

// Entry names: relative, without "..". An empty result is the package's own top folder.
shell::Result<std::vector<std::string_view>> entry_components(std::string_view name) {
  if (name.empty()) return shell::fail("package has an entry without a name");
  if (name.front() == '/')
    return shell::fail("package entry `" + std::string(name) + "` has an absolute path");
  auto parts = split_path(name);
  for (auto p : parts) {
    if (p == "..") return shell::fail("package entry `" + std::string(name) + "` leads outside the package");
  }
  return parts;
}

// A link may climb only through the real folders above it, and never after
// naming something, since that something may itself be a link.
bool link_stays_inside(std::size_t depth, std::string_view target) {
  // An absolute target would ignore the link's own folder, so it is refused at once.
  if (target.empty() || target.front() == '/') return false;
  bool named = false;
  std::size_t ups = 0;
  for (auto part : split_path(target)) {
    if (part == "..") {
      // For a link at a/b/link the depth is 2: "../../x" passes, "../../../x" fails on the third
      // climb, and "x/../y" fails because ".." follows a name.
      if (named || ++ups > depth) return false;
    } else {
      named = true;
    }
  }
  return true;
}

// Opens (creating as needed) the folder chain below `root`, refusing to pass
// through links or files.
shell::Result<Fd> open_folder_chain(int root, const std::vector<std::string_view>& parts, std::size_t count,
                                    std::string_view entry) {
  // Works on a duplicate, since `current` is closed at each step down while the caller still needs
  // `root` for later entries.
  Fd current(::dup(root));
  if (!current) return shell::fail(os_error("cannot open the staging folder", errno));
  for (std::size_t i = 0; i < count; ++i) {
    const std::string part(parts[i]);
    // An existing name is accepted here whatever it is; the openat below decides whether it is a
    // real folder.
    if (::mkdirat(current.get(), part.c_str(), 0755) != 0 && errno != EEXIST) {
      return shell::fail(os_error("cannot create a folder for `" + std::string(entry) + "`", errno));
    }
    Fd next(::openat(current.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next)
      return shell::fail("package entry `" + std::string(entry) + "` passes through a link or a file");
    current = std::move(next);
  }
  return current;
}

shell::Result<void> write_file(archive* a, int folder, const std::string& name, mode_t mode,
                               std::string_view entry) {
  // O_EXCL makes a second entry of the same name fail instead of overwriting the first or writing
  // through a link. The file stays private to the owner until its final mode is set after the last
  // block.
  Fd out(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out) return shell::fail(os_error("cannot create `" + std::string(entry) + "`", errno));
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  while (true) {
    const int rc = archive_read_data_block(a, &block, &size, &offset);
    if (rc == ARCHIVE_EOF) break;
    if (rc != ARCHIVE_OK)
      return shell::fail(std::string("cannot unpack the package: ") + archive_error_string(a));
    const auto* bytes = static_cast<const char*>(block);
    // Blocks carry their own offset and may leave gaps in a sparse file. Seeking past the end
    // leaves those gaps reading as zeros.
    if (::lseek(out.get(), offset, SEEK_SET) < 0)
      return shell::fail(os_error("cannot write the package", errno));
    // write may take fewer bytes than asked, so the loop moves on by what was taken; an
    // interrupted call is simply repeated.
    while (size > 0) {
      const ssize_t n = ::write(out.get(), bytes, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return shell::fail(os_error("cannot write `" + std::string(entry) + "`", errno));
      }
      bytes += n;
      size -= static_cast<size_t>(n);
    }
  }
  // No set-id bits and nothing writable by others, whatever the archive says.
  if (::fchmod(out.get(), mode & 0755) != 0) return shell::fail(os_error("cannot set file mode", errno));
  return {};
}

// Stops at the first bad entry and leaves what it has already written under `root`; the caller
// removes the whole folder.
shell::Result<void> unpack(std::span<const std::uint8_t> package, int root) {
  std::unique_ptr<archive, ArchiveDeleter> a(archive_read_new());
  if (!a) return shell::fail("cannot unpack the package: out of memory");
  archive_read_support_filter_gzip(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_memory(a.get(), package.data(), package.size()) != ARCHIVE_OK) {
    return shell::fail(std::string("package is not a .tar.gz: ") + archive_error_string(a.get()));
  }
  archive_entry* entry = nullptr;
  while (true) {
    const int rc = archive_read_next_header(a.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    if (rc != ARCHIVE_OK) {
      return shell::fail(std::string("package is not a .tar.gz: ") + archive_error_string(a.get()));
    }
    // The tar reader would also accept an uncompressed archive, so the filter actually in use is
    // checked once a header has been read.
    if (archive_filter_code(a.get(), 0) != ARCHIVE_FILTER_GZIP)
      return shell::fail("package is not a .tar.gz");

    const char* raw_name = archive_entry_pathname(entry);
    // Copied into a string because the views in `parts` and the error messages use it while the
    // entry is handled. A null name becomes empty and is refused by entry_components.
    const std::string name = raw_name ? raw_name : "";
    auto parts = entry_components(name);
    if (!parts) return shell::fail(parts.error());
    // Tested before the file type, because a hard link entry can otherwise look like a regular
    // file.
    if (archive_entry_hardlink(entry) != nullptr) {
      return shell::fail("package entry `" + name + "` is a hard link");
    }
    const mode_t type = archive_entry_filetype(entry);
    if (parts->empty()) {
      if (type == AE_IFDIR) continue;  // "./" itself
      return shell::fail("package has an entry without a name");
    }
    if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) {
      return shell::fail("package entry `" + name + "` is not a file, folder or link");
    }
    // Opens all but the last component; the leaf is then created relative to that descriptor, so
    // its parents are not looked up by path again.
    auto folder = open_folder_chain(root, *parts, parts->size() - 1, name);
    if (!folder) return shell::fail(folder.error());
    const std::string leaf(parts->back());

    if (type == AE_IFDIR) {
      // A folder may be listed after files inside it have already caused its creation, so EEXIST
      // is no error by itself. The check below, which does not follow links, tells a real folder
      // from a file or link of that name.
      if (::mkdirat(folder->get(), leaf.c_str(), 0755) != 0 && errno != EEXIST) {
        return shell::fail(os_error("cannot create `" + name + "`", errno));
      }
      struct stat st {};
      if (::fstatat(folder->get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
        return shell::fail("package entry `" + name + "` clashes with an earlier entry");
      }
    } else if (type == AE_IFLNK) {
      const char* raw_target = archive_entry_symlink(entry);
      const std::string target = raw_target ? raw_target : "";
      // The depth counts the folders above the link, not the link's own name: a link at the top of
      // the package has depth 0 and may not climb at all.
      if (!link_stays_inside(parts->size() - 1, target)) {
        return shell::fail("package link `" + name + "` points outside the package");
      }
      if (::symlinkat(target.c_str(), folder->get(), leaf.c_str()) != 0) {
        return shell::fail(os_error("cannot create `" + name + "`", errno));
      }
    } else {
      // Reads the data of the current entry from the archive, so it has to run before the next
      // header is fetched.
      if (auto r = write_file(a.get(), folder->get(), leaf, archive_entry_perm(entry), name); !r) return r;
    }
  }
  return {};
}

std::string random_suffix() {
  std::random_device rd;
  static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s;
  for (int i = 0; i < 10; ++i) s += digits[rd() % 36];
  return s;
}

// For clean-up where a failure must not hide the real result: errors go into `ec` and are dropped.
void remove_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
}

// The version folder `current` names, if it is a link into versions/.
std::optional<std::string> linked_version(const fs::path& root) {
  std::error_code ec;
  // Reads the link text without resolving it: "versions/1.2.0" gives "1.2.0", while a missing
  // link, a plain folder or an absolute target gives nothing.
  const fs::path target = fs::read_symlink(root / "current", ec);
  if (ec || target.parent_path() != fs::path("versions")) return std::nullopt;
  return target.filename().string();
}

// Removes every entry of versions/ but the two kept: the new version and the
// one that ran before it (still running now, and the way back).
void remove_other_versions(const fs::path& versions, const std::string& current,
                           const std::optional<std::string>& previous) {
  std::error_code ec;
  // Paths are collected first and deleted afterwards, so the folder does not change while it is
  // being iterated.
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(versions, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // An empty `previous` differs from every name, so then only the new version is kept. Leftover
    // staging and .old- folders match neither name and go too.
    if (name != current && name != previous) doomed.push_back(it->path());
  }
  for (const auto& path : doomed) remove_quietly(path);
}

}  // namespace

shell::Result<fs::path> install_package(const InstallLayout& layout, const std::string& version,
                                        std::span<const std::uint8_t> package) {
  const fs::path versions = layout.root / "versions";
  std::error_code ec;
  fs::create_directories(versions, ec);
  if (ec) return shell::fail("cannot create " + versions.string() + ": " + ec.message());

  // Staging under a hidden name: nothing here runs or is linked before the
  // whole package has been unpacked and checked.
  std::string staging_template = (versions / (".staging-" + version + "-XXXXXX")).string();
  // mkdtemp writes the chosen name over the X characters in place, so the path is taken from the
  // string only after this call. Being inside versions/, the folder can later be renamed into
  // place without copying.
  if (::mkdtemp(staging_template.data()) == nullptr) {
    return shell::fail(os_error("cannot create a staging folder", errno));
  }
  const fs::path staging = staging_template;
  // Serves the failures up to the move into place. After that rename the staging path no longer
  // exists.
  auto fail_cleanly = [&](std::string message) -> shell::Result<fs::path> {
    remove_quietly(staging);
    return shell::fail(std::move(message));
  };

  {
    Fd root(::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root) return fail_cleanly(os_error("cannot open the staging folder", errno));
    if (auto r = unpack(package, root.get()); !r) return fail_cleanly(r.error());
    struct stat st {};
    // The zero flag follows links, so the program may itself be a link inside the package,
    // provided it leads to a regular file its owner may execute.
    if (::fstatat(root.get(), layout.executable_name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_mode & S_IXUSR) == 0) {
      return fail_cleanly("package has no program `" + layout.executable_name + "`");
    }
    ::fchmod(root.get(), 0755);
    ::syncfs(root.get());
  }

  const fs::path final_dir = versions / version;
  // symlink_status looks at the name itself, so even a dangling link counts as present and is
  // moved out of the way.
  if (fs::exists(fs::symlink_status(final_dir))) {
    // Left over from an earlier attempt at this version; it cannot be the running one.
    const fs::path old = versions / (".old-" + version + "-" + random_suffix());
    // Renaming frees the name in one step, whereas deleting in place could stop halfway. A folder
    // cannot be renamed over one that still has content.
    fs::rename(final_dir, old, ec);
    if (ec) return fail_cleanly("cannot replace " + final_dir.string() + ": " + ec.message());
    remove_quietly(old);
  }
  fs::rename(staging, final_dir, ec);
  if (ec) return fail_cleanly("cannot move the package into place: " + ec.message());

  // Point a fresh link at the new version, then rename it over `current`:
  // a reader sees the old or the new version, never neither.
  const std::optional<std::string> previous = linked_version(layout.root);
  const fs::path link_tmp = layout.root / (".current-" + random_suffix());
  // The target is relative to the link's own folder, which is why the temporary link sits in the
  // root beside `current`. linked_version recognises just this form.
  fs::create_directory_symlink(fs::path("versions") / version, link_tmp, ec);
  if (ec) return shell::fail("cannot switch to the new version: " + ec.message());
  if (::rename(link_tmp.c_str(), (layout.root / "current").c_str()) != 0) {
    // Saved first, because the clean-up may overwrite errno.
    const int err = errno;
    remove_quietly(link_tmp);
    return shell::fail(os_error("cannot switch to the new version", err));
  }
  // Syncing the root folder puts the renamed link on disk. It is best effort: the switch has
  // already happened, so a failure is not reported.
  if (Fd dir(::open(layout.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir) ::fsync(dir.get());
  // Reinstalling the running version: which one came before is unknown, so keep them all.
  if (previous != version) remove_other_versions(versions, version, previous);
  return layout.root / "current" / layout.executable_name;
}

}  // namespace app_update
