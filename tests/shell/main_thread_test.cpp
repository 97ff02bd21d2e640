/*
 * Checks that work given to post_to_main runs later, on the thread that runs the GLib default
 * context, and in the order it was posted. The tests post first and then turn the loop themselves
 * with run_loop_until.
 */
#include "shell/main_thread.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Turns the loop without blocking, so done and the five-second limit are tested between
// iterations. It returns silently on a timeout; callers must check the result themselves.
void run_loop_until(const std::function<bool()>& done) {
  GMainContext* context = g_main_context_default();
  const gint64 until = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < until) g_main_context_iteration(context, FALSE);
}

TEST(PostToMain, RunsOnTheLoopThreadInPostingOrder) {
  std::vector<int> order;
  std::atomic<int> ran{0};
  const auto loop_thread = std::this_thread::get_id();
  bool always_on_loop = true;
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) {
      // The index is captured by value because the loop variable has moved on by the time the work
      // runs.
      shell::post_to_main([&, i] {
        always_on_loop = always_on_loop && std::this_thread::get_id() == loop_thread;
        order.push_back(i);
        ++ran;
      });
    }
  });
  // The loop is not running yet, so this join also shows that posting does not wait for the work
  // to run.
  worker.join();
  run_loop_until([&] { return ran == 200; });
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(always_on_loop);
}

TEST(PostToMain, WorkPostedFromTheLoopThreadIsDeferredAndKeepsItsPlace) {
  std::vector<std::string> order;
  shell::post_to_main([&] {
    order.push_back("first");
    shell::post_to_main([&] { order.push_back("third"); });
  });
  shell::post_to_main([&] { order.push_back("second"); });
  EXPECT_TRUE(order.empty());  // never run on the caller's stack
  run_loop_until([&] { return order.size() == 3; });
  // "third" is posted while "first" runs, when "second" is already queued, so it goes last.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
}

}  // namespace
