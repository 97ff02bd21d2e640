#pragma once
#include <functional>
#include <map>
#include <mutex>

#include "bluetooth_motion/clock.hpp"

namespace bluetooth_motion::testing {

// Time moves only when a test moves it.
class VirtualClock final : public Clock {
 public:
  void call_after(Millis delay, std::function<void()> fire) override {
    std::lock_guard lock(mutex_);
    timers_.emplace(now_ + delay, std::move(fire));
  }

  Millis now() const {
    std::lock_guard lock(mutex_);
    return now_;
  }

  // Moves to the earliest pending deadline and fires what is due there.
  bool fire_next() {
    std::multimap<Millis, std::function<void()>> due;
    {
      std::lock_guard lock(mutex_);
      if (timers_.empty()) return false;
      now_ = timers_.begin()->first;
      auto end = timers_.upper_bound(now_);
      due.insert(timers_.begin(), end);
      timers_.erase(timers_.begin(), end);
    }
    for (auto& [at, fire] : due) fire();
    return true;
  }

  std::optional<Millis> next_deadline() const {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) return std::nullopt;
    return timers_.begin()->first;
  }

  void set_now(Millis at) {
    std::lock_guard lock(mutex_);
    if (at > now_) now_ = at;
  }

 private:
  mutable std::mutex mutex_;
  Millis now_{0};
  std::multimap<Millis, std::function<void()>> timers_;
};

// The wall clock, sped up: keeps real threads honest without real waits.
class ScaledClock final : public Clock {
 public:
  explicit ScaledClock(int divisor) : divisor_(divisor), inner_(make_steady_clock()) {}
  void call_after(Millis delay, std::function<void()> fire) override {
    inner_->call_after(delay / divisor_, std::move(fire));
  }

 private:
  int divisor_;
  std::shared_ptr<Clock> inner_;
};

}  // namespace bluetooth_motion::testing
