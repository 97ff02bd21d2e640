#pragma once
#include <asio/awaitable.hpp>
#include <deque>
#include <memory>
#include <mutex>
#include <variant>

#include "bluetooth_motion/ble_types.hpp"
#include "bluetooth_motion/clock.hpp"

namespace bluetooth_motion::ble {

// One peripheral's value notifications, as a queue the backend fills from
// its own thread and one task drains. A wait that runs out of time leaves
// the queue untouched, so racing it against a timer never loses a value.
class NotificationStream : public std::enable_shared_from_this<NotificationStream> {
 public:
  struct Ended {};
  struct Silent {};
  using Item = std::variant<Notification, Ended, Silent>;

  void push(Notification notification);
  void close();  // the peripheral went away; queued values are still handed out first
  bool closed() const;

  // The next notification, Ended once closed and drained, or Silent when
  // nothing came within `limit`.
  asio::awaitable<Item> next(Clock& clock, Millis limit);

 private:
  struct Waiter;
  mutable std::mutex mutex_;
  std::deque<Notification> queue_;
  bool closed_ = false;
  std::shared_ptr<Waiter> waiter_;
};

}  // namespace bluetooth_motion::ble
