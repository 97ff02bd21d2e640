#include "shell/application.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace shell {
namespace {

// The program ends past every destructor: whatever a worker is still doing
// (writing a file, aborting a transfer) must be over when the loop's end returns.
TEST(FinishRunningWork, StopsTheRuntimeAndWaitsForItsWork) {
  AppHandle app;
  app.runtime = std::make_shared<Runtime>(2);
  std::atomic<bool> started = false;
  std::atomic<bool> finished = false;
  app.runtime->post([&, runtime = app.runtime.get()] {
    started = true;
    while (!runtime->stopping()) std::this_thread::yield();
    // Winding down takes a while, as an aborted transfer does.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    finished = true;
  });
  while (!started) std::this_thread::yield();

  finish_running_work(app);
  EXPECT_TRUE(app.runtime->stopping());
  EXPECT_TRUE(finished);
}

TEST(FinishRunningWork, GetsByWithoutARuntime) { finish_running_work(AppHandle{}); }

}  // namespace
}  // namespace shell
