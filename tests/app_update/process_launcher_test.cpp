/*
 * Runs the real launcher against real programs: a shell that leaves a marker file, a path that
 * does not exist, and an exit in the child process of a death test.
 */
#include "app_update/process_launcher.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "app_update/fixtures.hpp"

namespace {

TEST(PosixProcessLauncher, StartsAProgramWithItsArguments) {
  test_support::TempDir dir;
  const auto marker = dir.path() / "started";
  app_update::PosixProcessLauncher launcher;
  // After `-c` and its script, the next argument becomes `$0`, so the shell writes `hello`.
  ASSERT_TRUE(launcher.start("/bin/sh", {"-c", "echo \"$0\" > '" + marker.string() + "'", "hello"}));
  // The shell writes in its own time, so the marker is polled for about ten seconds at most.
  for (int i = 0; i < 500 && test_support::read_file(marker) != "hello\n"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(test_support::read_file(marker), "hello\n");
}

TEST(PosixProcessLauncher, ReportsAProgramThatCannotStart) {
  app_update::PosixProcessLauncher launcher;
  auto result = launcher.start("/nonexistent/tempovia", {});
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("/nonexistent/tempovia"), std::string::npos);
}

TEST(PosixProcessLauncherDeathTest, ExitsWithTheCode) {
  app_update::PosixProcessLauncher launcher;
  EXPECT_EXIT(launcher.exit_process(3), testing::ExitedWithCode(3), "");
}

}  // namespace
