#pragma once
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace bluetooth_motion {

// A value that arrives once, from any thread, and one coroutine that waits
// for it. The first resolve wins; later ones are refused, which is how a
// race between an operation and its timer picks exactly one outcome.
template <class T>
class Promise : public std::enable_shared_from_this<Promise<T>> {
 public:
  static std::shared_ptr<Promise> make() { return std::shared_ptr<Promise>(new Promise()); }

  bool resolve(T value) {
    std::function<void(T)> waiter;
    {
      std::lock_guard lock(mutex_);
      if (resolved_) return false;
      resolved_ = true;
      if (!waiter_) {
        value_.emplace(std::move(value));
        return true;
      }
      waiter = std::move(waiter_);
    }
    waiter(std::move(value));
    return true;
  }

  bool resolved() const {
    std::lock_guard lock(mutex_);
    return resolved_;
  }

  // Resumes the caller on its own executor once the value is there. Not a
  // coroutine itself: g++ 12 destroys a temporary handed to async_initiate
  // inside a co_await twice.
  asio::awaitable<T> wait() {
    auto self = this->shared_from_this();
    return asio::async_initiate<const asio::use_awaitable_t<>&, void(T)>(
        [self](auto handler) {
          auto ex = asio::get_associated_executor(handler);
          auto shared = std::make_shared<decltype(handler)>(std::move(handler));
          auto deliver = [shared, ex](T v) {
            asio::post(ex, [shared, v = std::move(v)]() mutable { std::move (*shared)(std::move(v)); });
          };
          std::unique_lock lock(self->mutex_);
          if (self->value_) {
            T v = std::move(*self->value_);
            self->value_.reset();
            lock.unlock();
            deliver(std::move(v));
            return;
          }
          self->waiter_ = std::move(deliver);
        },
        asio::use_awaitable);
  }

 private:
  Promise() = default;
  mutable std::mutex mutex_;
  bool resolved_ = false;
  std::optional<T> value_;
  std::function<void(T)> waiter_;
};

}  // namespace bluetooth_motion
