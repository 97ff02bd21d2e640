/*
 * Simulates recording a program's sound output, with retries, for tests of a listener. Monitors
 * made by the factory share one FakeOutputServer, which owns the samples and counts the attempts.
 * A recording registers itself, delivers its samples in chunks, then blocks until told to stop.
 * Counter changes signal the condition variable, so a test can wait for a given state instead of
 * sleeping.
 */
#pragma once
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio_device/output_monitor.hpp"
#include "synthetic_sound.hpp"

namespace fakes {

// The sound server as the listener's monitors see it: the program plays from
// the given attempt on; that attempt's recording holds three clicks, then
// stays silent until the listener stops.
struct FakeOutputServer {
  static constexpr double kRecordingStartMs = 1000.0;  // host time of the recording's first sample
  inline static const std::vector<double> kClicksMs{200.0, 500.0, 800.0};

  // Attempts count from 1, so 3 makes the first two fail. This value and the samples are read
  // without the mutex, so set them before any monitor runs.
  int playing_from_attempt = 3;
  std::vector<float> recording;

  std::mutex mutex;
  std::condition_variable changed;
  // The mutex guards this and the two counters below.
  int attempts = 0;
  int recording_now = 0;
  // Highest value recording_now has reached; it stays at 1 if recordings never overlap.
  int most_at_once = 0;

  // One second of silence with the clicks added. Click times are relative to its start, so the one
  // at 200 ms falls at host time 1200 ms.
  FakeOutputServer() : recording(static_cast<std::size_t>(synthetic::samples_of(1000)), 0.0f) {
    for (const double at : kClicksMs) synthetic::add_tone(recording, {synthetic::samples_of(at), 0.3f});
  }

  // The condition runs with the mutex held, so it can read the counters directly but must not lock
  // again. Returns false if it still does not hold after 60 seconds.
  bool wait_until(const std::function<bool()>& done) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), done);
  }
};

class FakeOutputMonitor final : public audio_device::OutputMonitor {
 public:
  explicit FakeOutputMonitor(std::shared_ptr<FakeOutputServer> server) : server_(std::move(server)) {}

  shell::Result<void> record(
      const std::function<bool()>& stopping,
      const std::function<void(const audio_device::MonitorChunk&)>& on_chunk) override {
    int attempt = 0;
    {
      std::lock_guard lock(server_->mutex);
      // Numbering under the lock gives concurrent recordings distinct attempts.
      attempt = ++server_->attempts;
      server_->most_at_once = std::max(server_->most_at_once, ++server_->recording_now);
    }
    server_->changed.notify_all();
    // Runs unlocked because it may block until the listener stops; holding the mutex would stall
    // wait_until and other monitors.
    auto result = play(attempt, stopping, on_chunk);
    {
      std::lock_guard lock(server_->mutex);
      --server_->recording_now;
    }
    server_->changed.notify_all();
    return result;
  }

 private:
  shell::Result<void> play(int attempt, const std::function<bool()>& stopping,
                           const std::function<void(const audio_device::MonitorChunk&)>& on_chunk) {
    if (attempt < server_->playing_from_attempt) return shell::fail("the program plays nothing yet");
    const std::span<const float> all(server_->recording);
    for (std::size_t at = 0; at < all.size(); at += 192) {
      const auto part = all.subspan(at, std::min<std::size_t>(192, all.size() - at));
      // The stamp marks the end of the chunk: one that closes at sample kRate ends at 1000 + 1000
      // = 2000 ms.
      const double ends_ms = FakeOutputServer::kRecordingStartMs +
                             static_cast<double>(at + part.size()) * 1000.0 / synthetic::kRate;
      on_chunk({part, synthetic::kRate, ends_ms, 0.0});
    }
    // The recording goes on silent, as a real one does between rounds.
    while (!stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return {};
  }

  std::shared_ptr<FakeOutputServer> server_;
};

// What makes the listener's monitors.
inline std::function<std::unique_ptr<audio_device::OutputMonitor>()> fake_output_monitors(
    std::shared_ptr<FakeOutputServer> server) {
  // The captured shared_ptr keeps the server alive and gives each new monitor the same counters.
  return [server] { return std::make_unique<FakeOutputMonitor>(server); };
}

}  // namespace fakes
