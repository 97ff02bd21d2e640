#include "shell/process_launcher.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "shell/file_io.hpp"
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
