/*
 * Hands notifications pushed by the backend to one waiting coroutine. next takes from the queue
 * first; only when it is empty and still open does it park a Waiter, which push, close or the
 * timer then takes out under the mutex and resolves. Calls to next must not overlap, because a
 * second one would replace the parked waiter.
 */
#include "bluetooth_motion/notification_stream.hpp"

#include "bluetooth_motion/promise.hpp"

namespace bluetooth_motion::ble {

struct NotificationStream::Waiter {
  std::shared_ptr<Promise<Item>> promise = Promise<Item>::make();
};

void NotificationStream::push(Notification notification) {
  std::shared_ptr<Waiter> waiter;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    if (!waiter_) {
      queue_.push_back(std::move(notification));
      return;
    }
    waiter = std::exchange(waiter_, nullptr);
  }
  // Resolved after mutex_ is released, so waking the reader never happens under the lock.
  waiter->promise->resolve(std::move(notification));
}

void NotificationStream::close() {
  std::shared_ptr<Waiter> waiter;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    waiter = std::exchange(waiter_, nullptr);
  }
  if (waiter) waiter->promise->resolve(Ended{});
}

bool NotificationStream::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

asio::awaitable<NotificationStream::Item> NotificationStream::next(Clock& clock, Millis limit) {
  std::shared_ptr<Waiter> waiter;
  {
    std::lock_guard lock(mutex_);
    if (!queue_.empty()) {
      Notification first = std::move(queue_.front());
      queue_.pop_front();
      co_return first;
    }
    if (closed_) co_return Ended{};
    waiter = std::make_shared<Waiter>();
    waiter_ = waiter;
  }
  std::weak_ptr<NotificationStream> weak = weak_from_this();
  // The stream is held weakly, so a pending timer does not keep it alive.
  clock.call_after(limit, [weak, waiter] {
    if (auto self = weak.lock()) {
      std::lock_guard lock(self->mutex_);
      if (self->waiter_ != waiter) return;  // already served
      self->waiter_.reset();
    }
    waiter->promise->resolve(Silent{});
  });
  co_return co_await waiter->promise->wait();
}

}  // namespace bluetooth_motion::ble
