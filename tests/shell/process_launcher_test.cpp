#include "shell/process_launcher.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "shell/file_io.hpp"
#include "shell/file_modes.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(SystemProcessLauncher, StartsAProgramByPathOrNameWithItsArguments) {
  test_support::TempDir dir;
  const auto marker = dir.path() / "started";
  auto launcher = shell::system_process_launcher();
  for (const char* program : {"/bin/sh", "sh"}) {
    std::filesystem::remove(marker);
    // The child says whether it leads a session of its own (field 6 of its stat is its session).
    const std::string script =
        "echo \"$0 $(set -- $(cat /proc/$$/stat); [ \"$6\" = \"$1\" ] && echo own || echo shared)\""
        " > '" +
        marker.string() + ".tmp' && mv '" + marker.string() + ".tmp' '" + marker.string() + "'";
    ASSERT_TRUE(launcher->launch({program, "-c", script, "hello"}));
    std::string text;
    for (int i = 0; i < 500 && (text = shell::read_whole_file(marker).value_or("")).empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(text, "hello own\n") << program;
  }
}

// This program keeps what it creates for its user alone; a program it starts
// (the updated one) must begin with the user's own mask again.
TEST(SystemProcessLauncher, HandsTheChildTheUsersOwnFileCreationMask) {
  test_support::TempDir dir;
  const auto marker = dir.path() / "umask";
  const mode_t original = ::umask(027);
  shell::keep_created_files_private();
  const mode_t narrowed = ::umask(077);
  const std::string script =
      "umask > '" + marker.string() + ".tmp' && mv '" + marker.string() + ".tmp' '" + marker.string() + "'";
  const auto launched = shell::system_process_launcher()->launch({"/bin/sh", "-c", script});
  std::string text;
  for (int i = 0; i < 500 && (text = shell::read_whole_file(marker).value_or("")).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Back to how the test began, the remembered mask included.
  ::umask(original);
  shell::keep_created_files_private();
  ::umask(original);

  ASSERT_TRUE(launched) << launched.error();
  EXPECT_EQ(narrowed, 077u);
  EXPECT_EQ(text, "0027\n");
}

TEST(SystemProcessLauncher, ReportsAProgramThatDoesNotExist) {
  auto launcher = shell::system_process_launcher();
  for (const char* program : {"/nonexistent/tempovia", "no-such-program-tempovia"}) {
    auto result = launcher->launch({program});
    ASSERT_FALSE(result) << program;
    EXPECT_EQ(result.error(), shell::kProgramNotFound);
  }
}

TEST(SystemProcessLauncherDeathTest, ExitsWithTheCode) {
  EXPECT_EXIT(shell::system_process_launcher()->exit_process(3), testing::ExitedWithCode(3), "");
}

}  // namespace
