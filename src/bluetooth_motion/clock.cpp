/*
 * Turns delays into callbacks and awaitable pauses: one thread runs the timer context, and
 * sleep_for waits on a promise that the timer callback resolves.
 */
#include "bluetooth_motion/clock.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <thread>

#include "bluetooth_motion/promise.hpp"

namespace bluetooth_motion {
namespace {

class SteadyClock final : public Clock {
 public:
  SteadyClock() : work_(asio::make_work_guard(context_)), thread_([this] { context_.run(); }) {}
  ~SteadyClock() override {
    work_.reset();
    context_.stop();
    thread_.join();
  }

  void call_after(Millis delay, std::function<void()> fire) override {
    auto timer = std::make_shared<asio::steady_timer>(context_, delay);
    // The handler shares ownership of the timer. Destroying the timer on return would cancel the
    // wait and, as the error code is ignored, call fire at once.
    timer->async_wait([timer, fire = std::move(fire)](const std::error_code&) { fire(); });
  }

 private:
  asio::io_context context_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  // Declared last, so the context and work guard exist before the thread starts running.
  std::thread thread_;
};

}  // namespace

std::shared_ptr<Clock> make_steady_clock() { return std::make_shared<SteadyClock>(); }

asio::awaitable<void> sleep_for(Clock& clock, Millis delay) {
  auto done = Promise<bool>::make();
  clock.call_after(delay, [done] { done->resolve(true); });
  co_await done->wait();
}

}  // namespace bluetooth_motion
