#include "app/run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

shell::Context failing_context(shell::AssetSet) { throw std::runtime_error("out of memory"); }

TEST(RunDeathTest, AFailedContextCreationExits101WithOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(app::run_with(failing_context), testing::ExitedWithCode(101),
              testing::MatchesRegex("[^\n]*generated application context[^\n]*out of memory\n"));
}

}  // namespace
