#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/thread_pool.hpp>
#include <atomic>
#include <functional>

namespace shell {

// The async runtime for task commands and per-device tasks: a small pool of
// worker threads. Coroutine code spawns on executor() (asio::co_spawn).
// The program ends it with stop() and join(): its end skips destructors.
class Runtime {
 public:
  explicit Runtime(unsigned threads = 4) : pool_(threads) {}
  ~Runtime() { pool_.join(); }
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  asio::any_io_executor executor() { return pool_.get_executor(); }
  void post(std::function<void()> work);
  // Work still running sees stopping() and ends early (a transfer is aborted).
  void stop() {
    stopping_ = true;
    pool_.stop();
  }
  bool stopping() const { return stopping_; }
  // Waits for the work still running; after stop() nothing queued starts.
  // Never from one of the pool's own threads.
  void join() { pool_.join(); }

 private:
  std::atomic<bool> stopping_{false};
  asio::thread_pool pool_;
};

}  // namespace shell
