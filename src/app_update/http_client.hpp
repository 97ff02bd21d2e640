#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "shell/result.hpp"

namespace app_update {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The final response's status line and the raw Content-Length value, if any.
struct HttpResponseHead {
  long status = 0;
  std::string reason;
  std::optional<std::string> content_length;
};

struct HttpRequest {
  std::string url;
  HttpHeaders headers;
  std::chrono::milliseconds connect_timeout{0};  // 0: the client's default
  std::chrono::milliseconds total_timeout{0};    // whole request, connect to end of body; 0: none
  std::chrono::milliseconds stall_timeout{0};    // no byte received for this long; 0: none
  // Once the final response's head is known: the whole request's limit from
  // its start, e.g. scaled to the announced length; 0 keeps total_timeout.
  std::function<std::chrono::milliseconds(const HttpResponseHead&)> total_timeout_from_head;
};

// Called once when the final response's head is known (before any chunk);
// an error stops the request and becomes its result.
using HeadHandler = std::function<shell::Result<void>(const HttpResponseHead&)>;
// Called for every body chunk as it arrives; an error stops the request.
using ChunkHandler = std::function<shell::Result<void>(std::span<const std::uint8_t>)>;

// HTTP(S) GET, streaming the body. Implementations are safe to use from
// several threads at once.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual shell::Result<void> get(const HttpRequest& request, const HeadHandler& on_head,
                                  const ChunkHandler& on_chunk) = 0;
};

// "404 Not Found": the code with its standard reason phrase, else the
// server's own phrase.
std::string status_text(const HttpResponseHead& head);

// The Content-Length value as an unsigned decimal (one leading '+' allowed);
// none when missing, holding anything but visible ASCII or tabs, or not
// such a number within 64 bits.
std::optional<std::uint64_t> parse_content_length(const std::optional<std::string>& value);

}  // namespace app_update
