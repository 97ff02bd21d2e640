#pragma once
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/this_coro.hpp>
#include <string>

#include "bluetooth_motion/clock.hpp"
#include "bluetooth_motion/promise.hpp"
#include "shell/result.hpp"

namespace bluetooth_motion {

// The central library's own text for an operation that ran out of time.
inline constexpr const char* kTimeoutText = "操作超时";

namespace detail {
template <class T>
asio::awaitable<void> resolve_with(std::shared_ptr<Promise<T>> promise, asio::awaitable<T> op) {
  // Kept out of the call expression: g++ 12 mis-handles co_await inside one.
  T outcome = co_await std::move(op);
  promise->resolve(std::move(outcome));
}
}  // namespace detail

// Runs `op` against a timer. On time-out the caller goes on with `on_timeout`
// and the operation is left to finish unseen: its outcome is dropped.
template <class T>
asio::awaitable<T> race_timer(Clock& clock, Millis limit, asio::awaitable<T> op, T on_timeout) {
  auto outcome = Promise<T>::make();
  auto ex = co_await asio::this_coro::executor;
  asio::co_spawn(ex, detail::resolve_with<T>(outcome, std::move(op)), asio::detached);
  clock.call_after(limit, [outcome, on_timeout = std::move(on_timeout)]() mutable {
    outcome->resolve(std::move(on_timeout));
  });
  co_return co_await outcome->wait();
}

template <class T>
asio::awaitable<shell::Result<T>> with_timeout(Clock& clock, Millis limit,
                                               asio::awaitable<shell::Result<T>> op) {
  co_return co_await race_timer<shell::Result<T>>(clock, limit, std::move(op), shell::fail(kTimeoutText));
}

}  // namespace bluetooth_motion
