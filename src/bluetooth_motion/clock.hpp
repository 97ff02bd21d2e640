#pragma once
#include <asio/awaitable.hpp>
#include <chrono>
#include <functional>
#include <memory>

namespace bluetooth_motion {

using Millis = std::chrono::milliseconds;

// Time as the Bluetooth tasks see it: every pause, poll and time-out goes
// through here, so tests can run minutes of sensor time in milliseconds.
class Clock {
 public:
  virtual ~Clock() = default;
  // Calls `fire` once after `delay`, on a thread of the clock's choosing;
  // `fire` must only hand work on, never block.
  virtual void call_after(Millis delay, std::function<void()> fire) = 0;
};

// The wall clock: one small timer thread of its own, so no task pool has
// to keep timers alive.
std::shared_ptr<Clock> make_steady_clock();

asio::awaitable<void> sleep_for(Clock& clock, Millis delay);

}  // namespace bluetooth_motion
