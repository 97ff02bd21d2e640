#pragma once
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <mutex>

#include "bluetooth_motion/fake_backend.hpp"
#include "bluetooth_motion/registry.hpp"
#include "bluetooth_motion/virtual_clock.hpp"

namespace bluetooth_motion::testing {

// Every event and answer in the order they left the host.
class RecordingSink final : public shell::EventSink {
 public:
  void emit(const std::string& event, const shell::json& payload) override {
    std::lock_guard lock(mutex_);
    timeline_.push_back(event + " " + payload.dump());
  }
  void answer(const std::string& text) {
    std::lock_guard lock(mutex_);
    timeline_.push_back("answer " + text);
  }
  std::vector<std::string> timeline() const {
    std::lock_guard lock(mutex_);
    return timeline_;
  }
  std::vector<shell::json> payloads(std::string_view event) const;
  void clear() {
    std::lock_guard lock(mutex_);
    timeline_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> timeline_;
};

// One io_context on the test's thread and a virtual clock that jumps to the
// next deadline whenever nothing else can run: minutes of sensor time pass
// in milliseconds, and every interleaving is reproducible.
class Harness {
 public:
  Harness();
  ~Harness();

  std::shared_ptr<FakePeripheral> add_sensor(std::uint8_t last, std::optional<std::string> name);

  template <class T>
  T run(asio::awaitable<T> op, Millis limit = Millis{600'000}) {
    auto out = std::make_shared<std::optional<T>>();
    asio::co_spawn(context, store(out, std::move(op)), asio::detached);
    drive([&] { return out->has_value(); }, limit);
    if (!out->has_value()) throw std::runtime_error("operation did not finish");
    return std::move(**out);
  }

  // Starts `op` without waiting for it; `done` tells when it has finished.
  template <class T>
  std::shared_ptr<std::optional<T>> start(asio::awaitable<T> op) {
    auto out = std::make_shared<std::optional<T>>();
    asio::co_spawn(context, store(out, std::move(op)), asio::detached);
    settle();
    return out;
  }

  void settle();                  // runs everything that is ready
  void advance(Millis duration);  // lets `duration` of virtual time pass
  template <class Pred>
  void drive(Pred done, Millis limit) {
    const Millis end = clock->now() + limit;
    settle();
    while (!done()) {
      auto next = clock->next_deadline();
      if (!next || *next > end) return;
      clock->fire_next();
      settle();
    }
  }
  Millis now() const { return clock->now(); }

  asio::io_context context;
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  std::shared_ptr<FakeWorld> world = std::make_shared<FakeWorld>(clock);
  std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>(world);
  std::shared_ptr<FakeAdapter> adapter = std::make_shared<FakeAdapter>(world);
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  shell::AppHandle app;
  StateHandle state;

 private:
  template <class T>
  static asio::awaitable<void> store(std::shared_ptr<std::optional<T>> out, asio::awaitable<T> op) {
    T value = co_await std::move(op);
    out->emplace(std::move(value));
  }
};

std::string compact(const shell::json& value);

}  // namespace bluetooth_motion::testing
