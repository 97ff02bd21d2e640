#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "shell/app_handle.hpp"

namespace fakes {

// Keeps every emitted event; tests wait on it from another thread.
class RecordingEventSink : public shell::EventSink {
 public:
  struct Event {
    std::string name;
    shell::json payload;
  };

  void emit(const std::string& event, const shell::json& payload) override {
    {
      std::lock_guard lock(mutex_);
      events_.push_back({event, payload});
      if (on_emit) on_emit(event);
    }
    changed_.notify_all();
  }

  std::vector<Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

  std::vector<Event> named(const std::string& name) const {
    std::vector<Event> out;
    for (auto& e : events()) {
      if (e.name == name) out.push_back(e);
    }
    return out;
  }

  // Waits until `count` events of `name` arrived; false on time-out.
  bool wait_for(const std::string& name, std::size_t count,
                std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
      std::size_t n = 0;
      for (auto& e : events_) n += e.name == name;
      return n >= count;
    });
  }

  // Called under the sink's lock for each event (ordering checks).
  std::function<void(const std::string&)> on_emit;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Event> events_;
};

}  // namespace fakes
