/*
 * Builds small folder trees on disk and checks which permission bits tidy_data_folder leaves,
 * which leftovers it deletes and which files it keeps. The trees come from touch, which gives
 * files exact modes, and results are read back through mode_of, which reports on a link itself
 * rather than its target. The last test checks that make_private_dirs creates owner-only folders.
 */
#include "app/private_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/temp_dir.hpp"

namespace app {
namespace {
namespace fs = std::filesystem;

// The mask keeps the set-id and sticky bits beside the usual nine, so a leftover 06000 would show.
// st starts zeroed, so a missing file reads as mode 0, which no test expects.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// The chmod comes after the write because the umask cuts the mode of a newly created file but not
// one set by chmod.
void touch(const fs::path& p, mode_t mode) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
  ::chmod(p.c_str(), mode);
}

TEST(PrivateFiles, TidyNarrowsModesAndRemovesInterruptedWrites) {
  test_support::TempDir dir;
  const fs::path d = dir.path();
  touch(d / "corvina-auth.json", 0644);
  touch(d / "training/acc/sessions.jsonl", 0664);
  touch(d / "training/acc/.meta.json.tmp-123-0", 0644);
  touch(d / ".corvina-auth.json.tmp-99-4", 0644);
  touch(d / "neck-raw/acc/s.json.staged", 0644);
  fs::create_directories(d / "training/acc-2.migrating");
  touch(d / "webview/.cache.tmp-1", 0644);  // WebKit's own files are not ours to remove
  ::chmod((d / "training").c_str(), 0755);
  // This file lies beside d, so a tidy that followed the link would narrow its 0644. It is removed
  // by hand at the end.
  touch(d.parent_path() / (d.filename().string() + "-outside"), 0644);
  fs::create_symlink(d.parent_path() / (d.filename().string() + "-outside"), d / "link");

  const UpkeepReport report = tidy_data_folder(d);
  // Three files and the acc-2.migrating folder, which counts as one.
  EXPECT_EQ(report.removed_temps, 4);
  EXPECT_FALSE(fs::exists(d / "training/acc/.meta.json.tmp-123-0"));
  EXPECT_FALSE(fs::exists(d / ".corvina-auth.json.tmp-99-4"));
  EXPECT_FALSE(fs::exists(d / "neck-raw/acc/s.json.staged"));
  EXPECT_FALSE(fs::exists(d / "training/acc-2.migrating"));
  EXPECT_TRUE(fs::exists(d / "webview/.cache.tmp-1"));
  EXPECT_EQ(mode_of(d / "corvina-auth.json"), 0600u);
  EXPECT_EQ(mode_of(d / "training/acc/sessions.jsonl"), 0600u);
  EXPECT_EQ(mode_of(d / "training"), 0700u);
  EXPECT_EQ(mode_of(d), 0700u);
  EXPECT_EQ(mode_of(d.parent_path() / (d.filename().string() + "-outside")), 0644u);  // links not followed
  fs::remove(d.parent_path() / (d.filename().string() + "-outside"));
}

// The updater unpacks programs into the data folder: a tidy that took the
// owner's execute bit would keep every later start from running them.
TEST(PrivateFiles, TidyTakesOnlyGroupAndOtherBits) {
  struct Case {
    const char* path;
    mode_t before;
    mode_t after;
  };
  // Each expected mode is the old one masked with 0700: 0555 becomes 0500, so no owner bit is
  // added either.
  const Case cases[] = {
      {"install/versions/0.160.0/tempovia", 0755, 0700},
      {"install/versions/0.159.0/tempovia", 0700, 0700},  // the kept previous version
      {"install/versions/0.160.0/lib/helper.so", 0555, 0500},
      {"install/versions/0.160.0/notes.txt", 0644, 0600},
      {"install/versions/0.160.0/.cache.tmp-1", 0644, 0600},  // the package's, not an interrupted write
      {"corvina-auth.json", 0666, 0600},
      {"neck-raw/acc/s.json", 0604, 0600},
      {"odd/run.sh", 06775, 0700},  // no set-id bits either
  };
  test_support::TempDir dir;
  for (const auto& c : cases) touch(dir.path() / c.path, c.before);
  ::chmod((dir.path() / "install/versions/0.160.0").c_str(), 0755);

  tidy_data_folder(dir.path());
  for (const auto& c : cases) EXPECT_EQ(mode_of(dir.path() / c.path), c.after) << c.path;
  EXPECT_EQ(mode_of(dir.path() / "install/versions/0.160.0"), 0700u);
  // Narrowed twice: nothing left to take.
  EXPECT_EQ(tidy_data_folder(dir.path()).tightened, 0);
}

TEST(PrivateFiles, NewFoldersAreOwnerOnly) {
  test_support::TempDir dir;
  ASSERT_TRUE(make_private_dirs(dir.path() / "a/b/c"));
  for (const char* p : {"a", "a/b", "a/b/c"}) EXPECT_EQ(mode_of(dir.path() / p), 0700u) << p;
}

}  // namespace
}  // namespace app
