/*
 * Installs packages into a throwaway folder and then inspects the disk: where the `current` link
 * points, which versions remain and what the unpacked files hold. Most packages are built in
 * memory, which allows entries an ordinary tar run would not produce, and one comes from the real
 * tar command. Refused packages must leave neither a `current` link nor anything under `versions`.
 */
#include "app_update/package_install.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app_update/fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::TarEntry;
using Kind = TarEntry::Kind;

class PackageInstallTest : public testing::Test {
 protected:
  // The install folder is only named here, not created, so a first install has to make it.
  app_update::InstallLayout layout() const { return {dir.path() / "install", "tempovia"}; }
  test_support::TempDir dir;
};

TEST_F(PackageInstallTest, UnpacksIntoVersionsAndSwitchesCurrent) {
  auto first = app_update::install_package(layout(), "2.0.0", test_support::make_program_package("2.0.0"));
  ASSERT_TRUE(first) << first.error();
  const fs::path root = dir.path() / "install";
  // The answered path runs through `current`, not through the version's folder, so it stays the
  // same from one update to the next.
  EXPECT_EQ(*first, root / "current" / "tempovia");
  // The link's text is relative to the install folder, so it does not depend on where that folder
  // lies.
  EXPECT_EQ(fs::read_symlink(root / "current"), fs::path("versions/2.0.0"));
  EXPECT_EQ(test_support::read_file(*first), "#!/bin/sh\necho 2.0.0\n");
  EXPECT_NE(fs::status(*first).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(fs::read_symlink(root / "versions/2.0.0/lib/libtempovia.so"), fs::path("libtempovia.so.1"));

  auto second = app_update::install_package(layout(), "2.1.0", test_support::make_program_package("2.1.0"));
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(fs::read_symlink(root / "current"), fs::path("versions/2.1.0"));
  // *second is the same path as *first; it reads differently now because the link was switched.
  EXPECT_EQ(test_support::read_file(*second), "#!/bin/sh\necho 2.1.0\n");
  EXPECT_TRUE(fs::exists(root / "versions/2.0.0/tempovia"));
  // Only the two versions and the link remain: no staging folders, no temporary links.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(root / "versions")) names.push_back(e.path().filename());
  // Directory iteration has no set order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"2.0.0", "2.1.0"}));
}

// Installed versions do not pile up: the new one and the one it replaces
// (the running program, and the way back) stay; older ones and leftovers go.
TEST_F(PackageInstallTest, KeepsOnlyTheCurrentAndThePreviousVersion) {
  const fs::path root = dir.path() / "install";
  for (const char* version : {"2.0.0", "2.1.0", "2.2.0", "2.3.0"}) {
    auto installed =
        app_update::install_package(layout(), version, test_support::make_program_package(version));
    ASSERT_TRUE(installed) << version << ": " << installed.error();
  }
  // The leading dot does not hide this folder from directory_iterator, so it would appear among
  // the names below if the next install left it.
  fs::create_directories(root / "versions" / ".staging-2.4.0-abcdef");  // an install cut short
  auto last = app_update::install_package(layout(), "2.4.0", test_support::make_program_package("2.4.0"));
  ASSERT_TRUE(last) << last.error();
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(root / "versions")) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  // Of five installed versions, the three oldest are gone, and so is the staging folder.
  EXPECT_EQ(names, (std::vector<std::string>{"2.3.0", "2.4.0"}));
  EXPECT_EQ(fs::read_symlink(root / "current"), fs::path("versions/2.4.0"));

  // Reinstalling the running version keeps the way back.
  ASSERT_TRUE(app_update::install_package(layout(), "2.4.0", test_support::make_program_package("2.4.0")));
  names.clear();
  for (const auto& e : fs::directory_iterator(root / "versions")) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  // Here 2.4.0 replaces itself. Taking it for the previous version as well would leave it alone in
  // the folder and delete 2.3.0.
  EXPECT_EQ(names, (std::vector<std::string>{"2.3.0", "2.4.0"}));
}

TEST_F(PackageInstallTest, StripsSetIdAndOthersWriteBits) {
  // 06777 is set-user-id and set-group-id (06000) plus full access for everyone (0777). 0755
  // remains, so the group's write bit goes too.
  auto pkg = test_support::make_tar_gz({{"tempovia", Kind::File, "#!/bin/sh\n", 06777}});
  auto exe = app_update::install_package(layout(), "2.0.0", pkg);
  ASSERT_TRUE(exe) << exe.error();
  EXPECT_EQ(fs::status(*exe).permissions(), static_cast<fs::perms>(0755));
}

TEST_F(PackageInstallTest, RefusesEntriesThatLeadOutsideThePackage) {
  // Added to the cases about a bad extra entry, so that a missing program cannot be the reason for
  // their refusal.
  const TarEntry program{"tempovia", Kind::File, "#!/bin/sh\n", 0755};
  struct Case {
    const char* name;
    std::vector<TarEntry> entries;
    const char* error_part;
  };
  // Paths are judged by where they lead: in lib/../../escaped the first ".." only undoes lib and
  // the second leaves the package. A link counts from its own folder, so a/up may climb once but
  // not twice. self/.. looks like the package root when read as text, but self is a link to ".",
  // so on disk it is the root's parent. lib/x would stay inside, yet it is refused because lib is
  // a link.
  const Case cases[] = {
      {"parent path", {program, {"../escaped", Kind::File, "x"}}, "leads outside"},
      {"parent inside path", {program, {"lib/../../escaped", Kind::File, "x"}}, "leads outside"},
      {"absolute path", {program, {"/tmp/escaped", Kind::File, "x"}}, "absolute path"},
      {"link to parent", {program, {"up", Kind::Symlink, ".."}}, "points outside"},
      {"link climbing too far", {program, {"a/up", Kind::Symlink, "../.."}}, "points outside"},
      {"absolute link", {program, {"etc", Kind::Symlink, "/etc"}}, "points outside"},
      {"climb after a name",
       {program, {"self", Kind::Symlink, "."}, {"out", Kind::Symlink, "self/.."}},
       "points outside"},
      {"write through a link",
       {program, {"lib", Kind::Symlink, "."}, {"lib/x", Kind::File, "x"}},
       "passes through a link"},
      {"hard link", {program, {"copy", Kind::Hardlink, "tempovia"}}, "hard link"},
      {"special file", {program, {"pipe", Kind::Fifo, ""}}, "not a file, folder or link"},
      {"no program", {{"other", Kind::File, "x", 0755}}, "no program `tempovia`"},
      {"program not executable", {{"tempovia", Kind::File, "x", 0644}}, "no program `tempovia`"},
      {"program links outside", {{"tempovia", Kind::Symlink, "/bin/sh"}}, "points outside"},
  };
  for (const auto& c : cases) {
    test_support::TempDir scratch;
    // The extra level "deep" keeps a path that climbs out of the install folder within this case's
    // own scratch folder, where the checks below can find it.
    const fs::path root = scratch.path() / "deep" / "install";
    auto result =
        app_update::install_package({root, "tempovia"}, "2.0.0", test_support::make_tar_gz(c.entries));
    ASSERT_FALSE(result) << c.name;
    EXPECT_NE(result.error().find(c.error_part), std::string::npos) << c.name << ": " << result.error();
    // symlink_status looks at the link itself; a plain exists() would follow it and miss a
    // `current` whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "current"))) << c.name;
    // is_empty throws when the folder does not exist, so `versions` itself has to be there even
    // after a refusal.
    EXPECT_TRUE(fs::is_empty(root / "versions")) << c.name << ": staging left behind";
    EXPECT_FALSE(fs::exists(scratch.path() / "deep" / "escaped")) << c.name;
    EXPECT_FALSE(fs::exists(root / "escaped")) << c.name;
  }
}

TEST_F(PackageInstallTest, RefusesWhatIsNotATarGz) {
  const std::vector<std::uint8_t> junk{'n', 'o', 't', ' ', 'a', ' ', 't', 'a', 'r'};
  auto result = app_update::install_package(layout(), "2.0.0", junk);
  ASSERT_FALSE(result);
  // The error has to name the expected format, not just report a failed read.
  EXPECT_NE(result.error().find(".tar.gz"), std::string::npos) << result.error();
}

// A package made the way a release is made, with GNU tar.
TEST_F(PackageInstallTest, InstallsAPackageMadeWithTar) {
  const fs::path dist = dir.path() / "dist";
  fs::create_directories(dist / "share");
  {
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before tar reads them.
    std::ofstream(dist / "tempovia") << "#!/bin/sh\necho 3.0.0\n";
    std::ofstream(dist / "share" / "notes.txt") << "notes";
  }
  // A new file gets no execute bit from ofstream, and a program without one is refused.
  fs::permissions(dist / "tempovia", static_cast<fs::perms>(0755));
  const fs::path tarball = dir.path() / "tempovia-3.0.0.tar.gz";
  // Packing "." from inside dist gives names that start with "./", as in make_program_package. The
  // archive is written outside dist, so tar does not meet its own output.
  ASSERT_EQ(std::system(("tar -C '" + dist.string() + "' -czf '" + tarball.string() + "' .").c_str()), 0);
  const std::string bytes = test_support::read_file(tarball);
  auto exe =
      app_update::install_package(layout(), "3.0.0", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_TRUE(exe) << exe.error();
  EXPECT_EQ(test_support::read_file(*exe), "#!/bin/sh\necho 3.0.0\n");
  // Read through `current`, which shows that files in subfolders arrive along with the program.
  EXPECT_EQ(test_support::read_file(dir.path() / "install/current/share/notes.txt"), "notes");
}

}  // namespace
