#pragma once
#include <asio/awaitable.hpp>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "bluetooth_motion/promise.hpp"

namespace bluetooth_motion {

// An awaitable first-come-first-served gate: at most one holder at a time.
// Unlike the registry lock it may be held across radio traffic and waits;
// it keeps whole selection and release runs apart from each other.
class AsyncGate {
 public:
  class Pass {
   public:
    Pass() = default;
    explicit Pass(AsyncGate* gate) : gate_(gate) {}
    Pass(Pass&& other) noexcept : gate_(std::exchange(other.gate_, nullptr)) {}
    Pass& operator=(Pass&& other) noexcept {
      if (this != &other) {
        release();
        gate_ = std::exchange(other.gate_, nullptr);
      }
      return *this;
    }
    ~Pass() { release(); }
    void release() {
      if (gate_) std::exchange(gate_, nullptr)->leave();
    }

   private:
    AsyncGate* gate_ = nullptr;
  };

  asio::awaitable<Pass> enter();

 private:
  void leave();
  std::mutex mutex_;
  bool held_ = false;
  std::deque<std::shared_ptr<Promise<bool>>> waiting_;
};

}  // namespace bluetooth_motion
