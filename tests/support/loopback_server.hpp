#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test_support {

// A tiny HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for the updater's
// tests. Each route writes its answer byte for byte, so tests control
// headers, chunking, stalls and dropped connections exactly.
class LoopbackServer {
 public:
  class Connection {
   public:
    Connection(int fd, LoopbackServer& server) : fd_(fd), server_(server) {}
    void send(std::string_view bytes);
    // Waits, but returns early when the server stops.
    void pause(std::chrono::milliseconds time);
    // Holds the connection open until the server stops.
    void hang() { pause(std::chrono::seconds(60)); }

   private:
    int fd_;
    LoopbackServer& server_;
  };
  using Handler = std::function<void(Connection&)>;

  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  void route(const std::string& path, Handler handler);
  std::string url(std::string_view path) const;
  // Request head lines of the last request for the path (empty when none).
  std::vector<std::string> last_request(const std::string& path) const;

  // A complete response with Content-Length and Connection: close.
  static Handler respond(int status, std::string_view reason, std::string body,
                         std::string_view content_type = "application/json");

 private:
  void accept_loop();
  void serve(int fd);

  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable stop_cv_;
  std::map<std::string, Handler> routes_;
  std::map<std::string, std::vector<std::string>> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace test_support
