#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "shell/invoke.hpp"

namespace test_support {

// Collects the answers of requests made through it, from any thread.
class ReplyRecorder {
 public:
  struct Answer {
    int request;
    shell::Reply reply;
  };

  // A request whose answers are recorded under the next request number.
  shell::Invoke request(std::string name, shell::Body body = shell::json::object(),
                        shell::AppHandle app = {}) {
    const int id = next_++;
    shell::Invoke invoke;
    invoke.name = std::move(name);
    invoke.body = std::move(body);
    invoke.app = std::move(app);
    invoke.responder = shell::Responder([this, id](shell::Reply reply) {
      // An answer sent as text is looked at as the value the page parses from it.
      if (const auto* text = std::get_if<shell::JsonText>(&reply)) reply = shell::json::parse(text->text);
      std::lock_guard lock(mutex_);
      answers_.push_back({id, std::move(reply)});
      cv_.notify_all();
    });
    return invoke;
  }

  bool wait_for(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return answers_.size() >= count; });
  }

  std::vector<Answer> answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
  }

  std::size_t count_for(int request) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& a : answers_) n += a.request == request;
    return n;
  }

 private:
  int next_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Answer> answers_;
};

inline const shell::json* as_json(const shell::Reply& reply) { return std::get_if<shell::json>(&reply); }
inline const std::string* as_error(const shell::Reply& reply) {
  const auto* e = std::get_if<shell::ErrorText>(&reply);
  return e ? &e->text : nullptr;
}

}  // namespace test_support
