/*
 * Runs app::run_with in a child process and checks that a failed start ends with exit code 101 and
 * exactly the expected text on standard error. The context factory and the dialog are passed in as
 * functions, so no window is needed.
 */
#include "app/run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/temp_dir.hpp"

namespace {

constexpr const char* kIdentifier = "com.corvina.tempovia.run-test";

shell::Context failing_context(shell::AssetSet) { throw std::runtime_error("out of memory"); }

shell::Context bare_context(shell::AssetSet) {
  shell::Context context;
  context.package.identifier = kIdentifier;
  return context;
}

TEST(RunDeathTest, AFailedContextCreationExits101WithOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(app::run_with(failing_context), testing::ExitedWithCode(101),
              testing::MatchesRegex("[^\n]*generated application context[^\n]*out of memory\n"));
}

// Before any window: the line on standard error, then the dialog, then the end.
TEST(RunDeathTest, ADataFolderThatCannotBeLockedIsShownToTheUser) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test_support::TempDir dir;
  // A folder with the lock file's name cannot be opened as a lock, which makes the claim fail on
  // any file system. XDG_DATA_HOME then leads the program to this folder, under its identifier.
  std::filesystem::create_directories(dir.path() / kIdentifier / ".instance.lock");
  ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  const auto show = [](const app::StartNotice& notice) {
    std::fprintf(stderr, "shown: %s\n", notice.title.c_str());
  };
  EXPECT_EXIT(app::run_with(bare_context, {}, show), testing::ExitedWithCode(101),
              testing::MatchesRegex("tempovia: Failed to setup app: cannot lock [^\n]*\nshown: [^\n]+\n"));
}

}  // namespace
