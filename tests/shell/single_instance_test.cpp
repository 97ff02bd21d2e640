#include "shell/single_instance.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/temp_dir.hpp"

namespace shell {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(SingleInstance, ASecondStartIsAnsweredByTheFirst) {
  test_support::TempDir dir;
  auto first = claim_instance(dir.path());
  ASSERT_TRUE(first) << first.error();
  ASSERT_EQ(first->start, InstanceStart::First);

  // Stands in for the first program's window: answers requests by deleting them.
  std::atomic<bool> stop = false;
  std::thread answerer([&] {
    while (!stop) {
      for (const auto& e : fs::directory_iterator(dir.path())) {
        if (e.path().filename().string().starts_with(kPresentRequestPrefix)) fs::remove(e.path());
      }
      std::this_thread::sleep_for(5ms);
    }
  });
  auto second = claim_instance(dir.path(), 5s, 0ms);
  stop = true;
  answerer.join();
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second->start, InstanceStart::Presented);
  EXPECT_EQ(second->lock, nullptr);
}

TEST(SingleInstance, AnUnansweringFirstIsWaitedForThenReplaced) {
  test_support::TempDir dir;
  auto first = claim_instance(dir.path());
  ASSERT_TRUE(first);
  EXPECT_FALSE(claim_instance(dir.path(), 50ms, 50ms));  // still running, silent

  std::thread closing([&] {
    std::this_thread::sleep_for(100ms);
    first->lock.reset();  // the first program ends
  });
  auto later = claim_instance(dir.path(), 20ms, 10s);
  closing.join();
  ASSERT_TRUE(later) << later.error();
  EXPECT_EQ(later->start, InstanceStart::First);
  for (const auto& e : fs::directory_iterator(dir.path())) {
    EXPECT_FALSE(e.path().filename().string().starts_with(kPresentRequestPrefix)) << "request left behind";
  }
}

}  // namespace
}  // namespace shell
