#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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
  std::function<bool()> cancelled;  // polled during the transfer; true aborts it
};

// Called once when the final response's head is known (before any chunk);
// an error stops the request and becomes its result.
using HeadHandler = std::function<shell::Result<void>(const HttpResponseHead&)>;
// Called for every body chunk as it arrives; an error stops the request.
using ChunkHandler = std::function<shell::Result<void>(std::span<const std::uint8_t>)>;

// One POST of a whole body. Never follows a redirect: a 3xx is the answer.
struct HttpPost {
  HttpRequest request;
  std::string_view body;                       // must outlive the call
  std::size_t max_answer_bytes = 1024 * 1024;  // the answer's body beyond this is dropped
};

// The final response: its status and (the start of) its body.
struct HttpAnswer {
  long status = 0;
  std::string body;
};

// HTTP(S) GET, streaming the body, and POST. Implementations are safe to use
// from several threads at once.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual shell::Result<void> get(const HttpRequest& request, const HeadHandler& on_head,
                                  const ChunkHandler& on_chunk) = 0;
  // An answer for any HTTP status; an error only when no response arrived.
  virtual shell::Result<HttpAnswer> post(const HttpPost& post) = 0;
};

// "404 Not Found": the code with its standard reason phrase, else the
// server's own phrase.
std::string status_text(const HttpResponseHead& head);

// The Content-Length value as an unsigned decimal (one leading '+' allowed);
// none when missing, holding anything but visible ASCII or tabs, or not
// such a number within 64 bits.
std::optional<std::uint64_t> parse_content_length(const std::optional<std::string>& value);

}  // namespace app_update
