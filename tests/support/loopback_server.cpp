/*
 * Accepts loopback connections on one thread and serves each on a thread of its own: read a
 * request, record it under its path, run that path's handler, close. Routes, recorded requests and
 * the list of connection threads share mutex_. Handlers run outside that lock, since pause() takes
 * it and a stalled handler must not hold up other connections. Destruction sets stopping_, wakes
 * paused handlers and joins the threads before the listening socket is closed.
 */
#include "support/loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace test_support {

// Defined here so that OpenSSL types stay out of the header; tls_ needs the complete type where
// the server's destructor is compiled. SSL_CTX_free accepts null.
struct LoopbackServer::Tls {
  SSL_CTX* context = nullptr;
  ~Tls() { SSL_CTX_free(context); }
};

namespace {

// One accepted connection's byte stream, plain or TLS.
struct Stream {
  int fd;
  SSL* ssl = nullptr;

  bool readable() const {
    // Bytes OpenSSL has already decrypted no longer show on the socket, so poll alone could wait
    // for data that is already here.
    if (ssl && SSL_pending(ssl) > 0) return true;
    pollfd p{fd, POLLIN, 0};
    // Five seconds without data counts as not readable, which ends the read loops in serve().
    return ::poll(&p, 1, 5000) > 0;
  }
  long read(char* buffer, std::size_t size) const {
    if (ssl) return SSL_read(ssl, buffer, static_cast<int>(size));
    return ::recv(fd, buffer, size, 0);
  }
  void write(std::string_view bytes) const {
    while (!bytes.empty()) {
      const long n = ssl ? SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()))
                         : ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      // The handler is not told of a failed write; the remaining bytes are dropped.
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
};

// Header names are matched in lower case because HTTP ignores their case, and strtoull skips the
// space after the colon: "Content-Length: 12" gives 12. Without the header the answer is 0, so
// serve() waits for no body.
std::size_t content_length(const std::vector<std::string>& lines) {
  for (const auto& line : lines) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "content-length") return std::strtoull(line.c_str() + colon + 1, nullptr, 10);
  }
  return 0;
}

}  // namespace

void LoopbackServer::Connection::pause(std::chrono::milliseconds time) {
  std::unique_lock lock(server_.mutex_);
  // Waiting on the condition instead of sleeping lets the destructor end a long pause; if
  // stopping_ is already set, this returns at once.
  server_.stop_cv_.wait_for(lock, time, [&] { return server_.stopping_.load(); });
}

LoopbackServer::LoopbackServer(std::optional<TlsFiles> tls) {
  if (tls) {
    tls_ = std::make_unique<Tls>();
    tls_->context = SSL_CTX_new(TLS_server_method());
    if (!tls_->context || SSL_CTX_use_certificate_chain_file(tls_->context, tls->certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_->context, tls->key.c_str(), SSL_FILETYPE_PEM) != 1) {
      throw std::runtime_error("cannot load the test certificate");
    }
  }
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname below reads back which one, for url().
  addr.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 16) != 0) {
    throw std::runtime_error("bind/listen failed");
  }
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, because the thread reads listen_fd_ and tls_ without a lock.
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a pause() between checking the flag and going to sleep cannot
    // miss the notification.
    stopping_ = true;
  }
  stop_cv_.notify_all();
  // Only the acceptor adds to connections_, so once it has ended the list can be walked without
  // the lock.
  acceptor_.join();
  for (auto& t : connections_) t.join();
  ::close(listen_fd_);
}

void LoopbackServer::route(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  // Replaces an earlier handler for the path; requests that already copied the old one finish with
  // it.
  routes_[path] = std::move(handler);
}

std::string LoopbackServer::url(std::string_view path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> LoopbackServer::last_request(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = requests_.find(path);
  return it == requests_.end() ? std::vector<std::string>{} : it->second;
}

std::string LoopbackServer::last_body(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = bodies_.find(path);
  return it == bodies_.end() ? std::string{} : it->second;
}

int LoopbackServer::requests(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

LoopbackServer::Handler LoopbackServer::respond(int status, std::string_view reason, std::string body,
                                                std::string_view content_type) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  head += "Content-Type: " + std::string(content_type) + "\r\n";
  // A 204 answer has no body, and HTTP forbids Content-Length in it.
  if (status != 204) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  // The bytes are built once and owned by the handler, so each request to the route gets the same
  // answer.
  return [response = head + body](Connection& c) { c.send(response); };
}

void LoopbackServer::accept_loop() {
  while (!stopping_) {
    pollfd p{listen_fd_, POLLIN, 0};
    // The 50 ms timeout bounds how long a stop goes unnoticed while no client connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(mutex_);
    // Finished threads stay in the list until the destructor joins them.
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

void LoopbackServer::serve(int fd) {
  Stream stream{fd};
  if (tls_) {
    stream.ssl = SSL_new(tls_->context);
    SSL_set_fd(stream.ssl, fd);
    if (SSL_accept(stream.ssl) != 1) {  // e.g. a client that does not trust the certificate
      SSL_free(stream.ssl);
      ::close(fd);
      return;
    }
  }
  std::string request;
  char buffer[16384];
  std::size_t head_end = std::string::npos;
  // A head may arrive in several reads. Once 65536 bytes are in without a blank line, reading
  // stops and whatever arrived is parsed.
  while ((head_end = request.find("\r\n\r\n")) == std::string::npos && request.size() < 65536) {
    if (!stream.readable()) break;
    const long n = stream.read(buffer, sizeof buffer);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < request.size();) {
    const auto end = request.find("\r\n", start);
    // The blank line ends the head; a last line without its line break is left out.
    if (end == std::string::npos || end == start) break;
    lines.push_back(request.substr(start, end - start));
    start = end + 2;
  }
  // Reads may run past the head, so the bytes after the four of the blank line already belong to
  // the body.
  std::string body = head_end == std::string::npos ? std::string{} : request.substr(head_end + 4);
  const std::size_t expected = content_length(lines);
  while (body.size() < expected && stream.readable()) {
    const long n = stream.read(buffer, sizeof buffer);
    if (n <= 0) break;
    body.append(buffer, static_cast<std::size_t>(n));
  }
  std::string path;
  if (!lines.empty()) {
    const auto sp1 = lines[0].find(' ');
    const auto sp2 = lines[0].find(' ', sp1 + 1);
    // "GET /a?x=1 HTTP/1.1" gives "/a?x=1": the query is part of the key for routes and records. A
    // malformed request line leaves the path empty.
    if (sp1 != std::string::npos && sp2 != std::string::npos) path = lines[0].substr(sp1 + 1, sp2 - sp1 - 1);
  }
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    // Recorded before the handler runs, so a test that has its answer also finds the request
    // counted.
    requests_[path] = lines;
    bodies_[path] = std::move(body);
    ++counts_[path];
    if (auto it = routes_.find(path); it != routes_.end()) handler = it->second;
  }
  Connection connection([&stream](std::string_view bytes) { stream.write(bytes); }, *this);
  if (handler) {
    handler(connection);
  } else {
    respond(404, "Not Found", "no such route", "text/plain")(connection);
  }
  if (stream.ssl) {
    // One call sends the TLS close notice without waiting for the client's; it must come before
    // the socket is closed.
    SSL_shutdown(stream.ssl);
    SSL_free(stream.ssl);
  }
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

TlsFiles make_self_signed_certificate(const std::filesystem::path& dir) {
  TlsFiles files{dir / "loopback-cert.pem", dir / "loopback-key.pem"};
  // The key is left unencrypted so that the server can load it without a passphrase, and the
  // alternative names let clients match both localhost and the address.
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=localhost"
      " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
      files.key.string() + "' -out '" + files.certificate.string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("openssl could not make a test certificate");
  return files;
}

}  // namespace test_support
