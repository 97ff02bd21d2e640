#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test_support {

// A certificate and key for a loopback TLS server.
struct TlsFiles {
  std::filesystem::path certificate;  // PEM; self-signed, so also the CA a client trusts
  std::filesystem::path key;          // PEM
};

// A tiny HTTP/1.1 server on 127.0.0.1 (an ephemeral port), plain or TLS.
// Each route writes its answer byte for byte, so tests control headers,
// chunking, stalls and dropped connections exactly.
class LoopbackServer {
 public:
  class Connection {
   public:
    Connection(std::function<void(std::string_view)> write, LoopbackServer& server)
        : write_(std::move(write)), server_(server) {}
    void send(std::string_view bytes) { write_(bytes); }
    // Waits, but returns early when the server stops.
    void pause(std::chrono::milliseconds time);
    // Holds the connection open until the server stops.
    void hang() { pause(std::chrono::seconds(60)); }

   private:
    std::function<void(std::string_view)> write_;
    LoopbackServer& server_;
  };
  using Handler = std::function<void(Connection&)>;

  explicit LoopbackServer(std::optional<TlsFiles> tls = std::nullopt);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  void route(const std::string& path, Handler handler);
  // "http://127.0.0.1:<port><path>", or https with TLS.
  std::string url(std::string_view path) const;
  // Request head lines of the last request for the path (empty when none).
  std::vector<std::string> last_request(const std::string& path) const;
  // The body (by Content-Length) of the last request for the path.
  std::string last_body(const std::string& path) const;
  int requests(const std::string& path) const;

  // A complete response with Content-Length and Connection: close.
  static Handler respond(int status, std::string_view reason, std::string body,
                         std::string_view content_type = "application/json");

 private:
  struct Tls;
  void accept_loop();
  void serve(int fd);

  std::unique_ptr<Tls> tls_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable stop_cv_;
  std::map<std::string, Handler> routes_;
  std::map<std::string, std::vector<std::string>> requests_;
  std::map<std::string, std::string> bodies_;
  std::map<std::string, int> counts_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

// A self-signed certificate for 127.0.0.1 and localhost, made with Debian's
// openssl command in `dir`.
TlsFiles make_self_signed_certificate(const std::filesystem::path& dir);

}  // namespace test_support
