#include "shell/page_recovery.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

using namespace std::chrono_literals;

TEST(PageCrashPolicy, ReloadsUnlessThePageDiesAgainSoonAfterItsReload) {
  PageCrashPolicy policy;
  const auto start = PageCrashPolicy::Clock::time_point{} + 1h;
  EXPECT_TRUE(policy.should_reload(start));
  EXPECT_FALSE(policy.should_reload(start + PageCrashPolicy::kRetryWindow - 1ms));
  // Giving up once does not count as a reload: a crash long after the last
  // reload is reloaded again.
  EXPECT_TRUE(policy.should_reload(start + PageCrashPolicy::kRetryWindow));
  EXPECT_TRUE(policy.should_reload(start + 5min));
}

}  // namespace
}  // namespace shell
