/*
 * Passes the gate from holder to holder in order of arrival. leave() keeps held_ set when someone
 * waits, so a newcomer in enter() queues up and cannot overtake the waiter just woken.
 */
#include "bluetooth_motion/async_gate.hpp"

namespace bluetooth_motion {

asio::awaitable<AsyncGate::Pass> AsyncGate::enter() {
  std::shared_ptr<Promise<bool>> turn;
  {
    std::lock_guard lock(mutex_);
    if (!held_) {
      held_ = true;
      co_return Pass(this);
    }
    turn = Promise<bool>::make();
    waiting_.push_back(turn);
  }
  co_await turn->wait();  // the gate was handed over to us still held
  co_return Pass(this);
}

void AsyncGate::leave() {
  std::shared_ptr<Promise<bool>> next;
  {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
      held_ = false;
      return;
    }
    next = std::move(waiting_.front());
    waiting_.pop_front();
  }
  // Resolved after the mutex is released, so the woken waiter may use the gate at once.
  next->resolve(true);
}

}  // namespace bluetooth_motion
