#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/thread_pool.hpp>
#include <functional>

namespace shell {

// The async runtime for task commands and per-device tasks: a small pool of
// worker threads. Coroutine code spawns on executor() (asio::co_spawn).
class Runtime {
 public:
  explicit Runtime(unsigned threads = 4) : pool_(threads) {}
  ~Runtime() { pool_.join(); }
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  asio::any_io_executor executor() { return pool_.get_executor(); }
  void post(std::function<void()> work);
  void stop() { pool_.stop(); }

 private:
  asio::thread_pool pool_;
};

}  // namespace shell
