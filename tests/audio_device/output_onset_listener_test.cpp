/*
 * Runs the listener on a real runtime against a fake sound server and checks what it hears, how
 * often it tries to record and whether it lets go of the recording. Onsets arrive on a runtime
 * thread and are collected under a mutex, while the test thread waits on a condition variable. The
 * fake's attempt and recording counters are read under the server's own mutex.
 */
#include "audio_device/output_onset_listener.hpp"

#include <gtest/gtest.h>

#include <future>

#include "fake_output_monitor.hpp"

namespace {

using audio_device::OutputOnset;
using audio_device::OutputOnsetListener;
using fakes::FakeOutputServer;

struct Harness {
  std::shared_ptr<FakeOutputServer> server = std::make_shared<FakeOutputServer>();
  shell::Runtime runtime;
  OutputOnsetListener listener{fakes::fake_output_monitors(server)};

  std::mutex mutex;
  std::condition_variable heard;
  std::vector<OutputOnset> onsets;

  explicit Harness(unsigned threads = 2) : runtime(threads) {}
  // The callback uses the mutex, the condition variable and the list, which are declared last and
  // so destroyed first. Joining here ends the work before any of them goes.
  ~Harness() {
    runtime.stop();
    runtime.join();
  }

  void start() {
    listener.start(runtime, [this](const OutputOnset& onset) {
      {
        std::lock_guard lock(mutex);
        onsets.push_back(onset);
      }
      heard.notify_all();
    });
  }
  // Returns as soon as enough onsets are in; 60 s is only the limit for failure. More than count
  // also passes, so the tests compare the exact size after stopping.
  bool wait_for_onsets(std::size_t count) {
    std::unique_lock lock(mutex);
    return heard.wait_for(lock, std::chrono::seconds(60), [&] { return onsets.size() >= count; });
  }
  // Returns a copy, as the callback may append again once the lock is released.
  std::vector<OutputOnset> heard_onsets() {
    std::lock_guard lock(mutex);
    return onsets;
  }
};

const std::size_t kClicks = FakeOutputServer::kClicksMs.size();

TEST(OutputOnsetListener, HandsOnEachOnsetOnceTheProgramPlays) {
  Harness h;
  h.start();
  ASSERT_TRUE(h.wait_for_onsets(kClicks));
  h.listener.stop();

  const auto onsets = h.heard_onsets();
  ASSERT_EQ(onsets.size(), kClicks);
  for (std::size_t k = 0; k < kClicks; ++k) {
    EXPECT_NEAR(onsets[k].host_ms, FakeOutputServer::kRecordingStartMs + FakeOutputServer::kClicksMs[k], 0.2)
        << k;
    EXPECT_NEAR(onsets[k].peak, 0.3, 0.05) << k;
  }
  // It tried again until the program played; the stop let go of the recording.
  std::lock_guard lock(h.server->mutex);
  // Equality shows both that it kept trying and that it made no further attempt once one
  // succeeded.
  EXPECT_EQ(h.server->attempts, h.server->playing_from_attempt);
  EXPECT_EQ(h.server->recording_now, 0);
}

TEST(OutputOnsetListener, ASecondStartKeepsTheOneListening) {
  Harness h;
  h.server->playing_from_attempt = 1;
  h.start();
  ASSERT_TRUE(h.wait_for_onsets(kClicks));
  h.start();
  // One stop ends all listening: nothing records after it.
  h.listener.stop();
  EXPECT_EQ(h.heard_onsets().size(), kClicks);
  std::lock_guard lock(h.server->mutex);
  EXPECT_EQ(h.server->recording_now, 0);
  EXPECT_EQ(h.server->attempts, 1);
}

TEST(OutputOnsetListener, ListensAgainAfterAStop) {
  Harness h;
  h.server->playing_from_attempt = 1;
  // The list is not cleared between rounds, so the second round waits for twice the clicks.
  for (std::size_t round = 1; round <= 2; ++round) {
    h.start();
    ASSERT_TRUE(h.wait_for_onsets(round * kClicks));
    h.listener.stop();
  }
  EXPECT_EQ(h.heard_onsets().size(), 2 * kClicks);
}

TEST(OutputOnsetListener, StoppingWhatNeverStartedReturns) {
  Harness h;
  h.listener.stop();
  std::lock_guard lock(h.server->mutex);
  EXPECT_EQ(h.server->attempts, 0);
}

TEST(OutputOnsetListener, EndsWithTheProgramsRuntime) {
  Harness h;
  h.server->playing_from_attempt = 1;
  h.start();
  // Stopping before the recording is open would not test that an open one is let go.
  ASSERT_TRUE(h.server->wait_until([&] { return h.server->recording_now == 1; }));
  // As the program's end does: the runtime's work sees it stopping and is waited for.
  h.runtime.stop();
  h.runtime.join();
  std::lock_guard lock(h.server->mutex);
  EXPECT_EQ(h.server->recording_now, 0);
}

TEST(OutputOnsetListener, StopsAtOnceWhenTheRuntimeHasNotBegunIt) {
  Harness h(1);
  std::promise<void> release;
  // Occupies the only thread, so the listener's work stays queued. The promise is kept only after
  // stop() returns: a stop that waited for the queued work would hang here.
  h.runtime.post([done = release.get_future().share()] { done.wait(); });
  h.start();
  h.listener.stop();
  release.set_value();
  h.runtime.stop();
  h.runtime.join();
  std::lock_guard lock(h.server->mutex);
  EXPECT_EQ(h.server->attempts, 0);
}

}  // namespace
