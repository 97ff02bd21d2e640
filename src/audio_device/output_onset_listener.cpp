#include "audio_device/output_onset_listener.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <optional>

namespace audio_device {
namespace {

using namespace std::chrono_literals;

constexpr auto kRetryAfter = 250ms;
constexpr auto kStopCheck = 25ms;  // a stopping runtime says nothing, so it is looked at this often

}  // namespace

struct OutputOnsetListener::Session {
  enum class Phase { Queued, Running, Ended };

  std::atomic<bool> stop_requested{false};
  std::mutex mutex;
  std::condition_variable changed;
  Phase phase = Phase::Queued;

  // False when a stop came before the runtime got to the session.
  bool begin() {
    std::lock_guard lock(mutex);
    if (stop_requested) return false;
    phase = Phase::Running;
    return true;
  }
  void end() {
    {
      std::lock_guard lock(mutex);
      phase = Phase::Ended;
    }
    changed.notify_all();
  }
  void stop_and_wait() {
    std::unique_lock lock(mutex);
    stop_requested = true;
    changed.notify_all();
    changed.wait(lock, [&] { return phase != Phase::Running; });
  }
  void rest(std::chrono::milliseconds length, const std::function<bool()>& stopping) {
    const auto until = std::chrono::steady_clock::now() + length;
    std::unique_lock lock(mutex);
    while (!stopping()) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= until) return;
      changed.wait_for(lock, std::min<std::chrono::steady_clock::duration>(kStopCheck, until - now));
    }
  }

  void listen(const shell::Runtime& runtime, OutputMonitor& monitor, const OnOnset& on_onset) {
    const std::function<bool()> stopping = [&] { return stop_requested.load() || runtime.stopping(); };
    while (!stopping()) {
      // A new recording counts its samples afresh.
      std::optional<OutputOnsetFinder> finder;
      (void)monitor.record(stopping, [&](const MonitorChunk& chunk) {
        if (!finder || finder->sample_rate() != chunk.sample_rate) finder.emplace(chunk.sample_rate);
        for (const auto& onset : finder->feed(chunk.samples, chunk.arrived_ms, chunk.heard_after_ms)) {
          if (!stopping()) on_onset(onset);
        }
      });
      rest(kRetryAfter, stopping);
    }
  }
};

OutputOnsetListener::OutputOnsetListener(MakeMonitor make_monitor) : make_monitor_(std::move(make_monitor)) {}

OutputOnsetListener::~OutputOnsetListener() { stop(); }

void OutputOnsetListener::start(shell::Runtime& runtime, OnOnset on_onset) {
  std::lock_guard lock(mutex_);
  if (session_) return;
  auto session = std::make_shared<Session>();
  // The session has ended once the runtime has run the task, or dropped it unrun.
  std::shared_ptr<void> ended(nullptr, [session](void*) { session->end(); });
  runtime.post([session, ended, &runtime, make_monitor = make_monitor_, on_onset = std::move(on_onset)] {
    if (!session->begin()) return;
    try {
      if (const auto monitor = make_monitor()) session->listen(runtime, *monitor, on_onset);
    } catch (const std::exception&) {
      // Nothing may end a thread of the runtime; the page simply hears no more onsets.
    }
  });
  session_ = std::move(session);
}

void OutputOnsetListener::stop() {
  std::shared_ptr<Session> session;
  {
    std::lock_guard lock(mutex_);
    session = std::move(session_);
  }
  if (session) session->stop_and_wait();
}

}  // namespace audio_device
