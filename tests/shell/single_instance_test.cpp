#include "shell/single_instance.hpp"

#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "support/temp_dir.hpp"

namespace shell {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(SingleInstance, ASecondStartIsAnsweredByTheFirst) {
  test_support::TempDir dir;
  auto first = claim_instance(dir.path());
  ASSERT_TRUE(first) << first.error().message;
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
  auto second = claim_instance(dir.path(), {5s, 0ms});
  stop = true;
  answerer.join();
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(second->start, InstanceStart::Presented);
  EXPECT_EQ(second->lock, nullptr);
}

TEST(SingleInstance, AnUnansweringFirstIsWaitedForThenReplaced) {
  test_support::TempDir dir;
  auto first = claim_instance(dir.path());
  ASSERT_TRUE(first);
  EXPECT_FALSE(claim_instance(dir.path(), {50ms, 50ms}));  // still running, silent

  std::thread closing([&] {
    std::this_thread::sleep_for(100ms);
    first->lock.reset();  // the first program ends
  });
  auto later = claim_instance(dir.path(), {20ms, 10s});
  closing.join();
  ASSERT_TRUE(later) << later.error().message;
  EXPECT_EQ(later->start, InstanceStart::First);
  for (const auto& e : fs::directory_iterator(dir.path())) {
    EXPECT_FALSE(e.path().filename().string().starts_with(kPresentRequestPrefix)) << "request left behind";
  }
}

// The start that fails says why, so the user can be told what to do.
TEST(SingleInstance, AFailedClaimNamesItsProblem) {
  struct Case {
    const char* name;
    std::function<std::any(const fs::path&)> arrange;  // what stands in the way, kept for the claim
    InstanceProblem problem;
    const char* message;
  };
  const Case cases[] = {
      {"a silent running program",
       [](const fs::path& dir) { return std::any(std::make_shared<InstanceClaim>(*claim_instance(dir))); },
       InstanceProblem::NotAnswering, "does not answer"},
      // Stands in for a file system without locks: the lock file cannot be opened for locking.
      {"a lock that cannot be taken",
       [](const fs::path& dir) {
         fs::create_directory(dir / ".instance.lock");
         return std::any();
       },
       InstanceProblem::CannotLock, "cannot lock "},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    const std::any in_the_way = c.arrange(dir.path());
    const auto claim = claim_instance(dir.path(), {20ms, 20ms});
    ASSERT_FALSE(claim) << c.name;
    EXPECT_EQ(claim.error().problem, c.problem) << c.name;
    EXPECT_NE(claim.error().message.find(c.message), std::string::npos)
        << c.name << ": " << claim.error().message;
  }
}

}  // namespace
}  // namespace shell
