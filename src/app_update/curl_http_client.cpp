/*
 * Runs HTTP requests through libcurl, blocking the calling thread until each one ends. GET and
 * POST share one routine, which hands libcurl a Transfer that its header, body and progress
 * callbacks all work on. The header callback gathers the head, which goes to the caller once,
 * before the first body chunk or at the end if there is no body. A callback that wants to stop
 * stores its reason in the Transfer, and that reason wins over libcurl's own error.
 */
#include "app_update/curl_http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string_view>

namespace app_update {
namespace {

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// libcurl hands over header lines with their line end, so CR and LF are trimmed at the back as
// well as blanks.
std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Everything the callbacks share during one transfer.
struct Transfer {
  const HttpRequest* request = nullptr;
  const HttpPost* post = nullptr;
  const HeadHandler* on_head = nullptr;
  const ChunkHandler* on_chunk = nullptr;
  CURL* curl = nullptr;
  HttpResponseHead head;
  // Set before the handler runs, so a handler that fails is not called again.
  bool head_delivered = false;
  std::optional<std::string> failure;  // our own reason to abort
  // No real count is -1, so the first stall check registers as progress and starts the stall
  // clock.
  curl_off_t last_count = -1;
  const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_progress = started;
  std::optional<std::chrono::steady_clock::time_point> deadline;

  // Reached from the body callback or, for a response without a body, from the end of perform. The
  // header callback is too early for this, as a later status line may still replace the head.
  bool deliver_head() {
    if (head_delivered) return true;
    head_delivered = true;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &head.status);
    if (auto r = (*on_head)(head); !r) {
      failure = r.error();
      return false;
    }
    if (request->total_timeout_from_head) {
      // Counted from the request's start, not from now: with a limit of 60 s and a head that took
      // 5 s, 55 s remain.
      if (const auto limit = request->total_timeout_from_head(head); limit.count() > 0)
        deadline = started + limit;
    }
    return true;
  }
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new response (redirect, 1xx): forget the previous one's head.
    t->head = HttpResponseHead{};
    // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the reason starts at 13; a line
    // with no second space leaves it empty.
    const auto sp1 = line.find(' ');
    const auto sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 != std::string_view::npos) t->head.reason = std::string(trim_ows(line.substr(sp2 + 1)));
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    if (iequals(line.substr(0, colon), "Content-Length")) {
      t->head.content_length = std::string(trim_ows(line.substr(colon + 1)));
    }
  }
  return size * count;
}

// CURL_WRITEFUNC_ERROR only makes curl_easy_perform fail; the handler's own error travels in
// `failure`.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  if (!t->deliver_head()) return CURL_WRITEFUNC_ERROR;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  if (auto r = (*t->on_chunk)({bytes, size * count}); !r) {
    t->failure = r.error();
    return CURL_WRITEFUNC_ERROR;
  }
  return size * count;
}

std::string milliseconds_text(std::chrono::steady_clock::duration d) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) + " ms";
}

// libcurl calls this about once a second even when nothing arrives, which is what lets a silent
// connection time out. A nonzero result aborts the transfer. `now` is the count of bytes
// downloaded, so uploading does not hold off a stall.
int on_progress(void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->request->cancelled && t->request->cancelled()) {
    t->failure = "cancelled";
    return 1;
  }
  const auto clock = std::chrono::steady_clock::now();
  if (t->deadline && clock >= *t->deadline) {
    t->failure = "download did not finish within " + milliseconds_text(*t->deadline - t->started);
    return 1;
  }
  const auto stall = t->request->stall_timeout;
  if (stall.count() <= 0) return 0;
  if (now != t->last_count) {
    t->last_count = now;
    t->last_progress = clock;
    return 0;
  }
  if (clock - t->last_progress >= stall) {
    t->failure = "download stalled: no data received for " + milliseconds_text(stall);
    return 1;
  }
  return 0;
}

}  // namespace

CurlHttpClient::CurlHttpClient() {
  // Global setup has to run once before the first easy handle, even when several threads create
  // clients.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

#ifdef TEMPOVIA_TEST_CA_OPTION
CurlHttpClient::CurlHttpClient(std::string test_ca_file) : CurlHttpClient() {
  ca_file_ = std::move(test_ca_file);
}
#endif

shell::Result<void> CurlHttpClient::get(const HttpRequest& request, const HeadHandler& on_head,
                                        const ChunkHandler& on_chunk) {
  return perform(request, nullptr, on_head, on_chunk);
}

shell::Result<HttpAnswer> CurlHttpClient::post(const HttpPost& post) {
  HttpAnswer answer;
  const HeadHandler on_head = [&](const HttpResponseHead& head) -> shell::Result<void> {
    answer.status = head.status;
    return {};
  };
  const ChunkHandler on_chunk = [&](std::span<const std::uint8_t> chunk) -> shell::Result<void> {
    // With max_answer_bytes 10, 8 bytes held and a chunk of 5, room is 2 and 3 bytes are dropped.
    // The handler still succeeds, so the transfer goes on; the inner min keeps the unsigned
    // subtraction from wrapping.
    const std::size_t room = post.max_answer_bytes - std::min(post.max_answer_bytes, answer.body.size());
    answer.body.append(reinterpret_cast<const char*>(chunk.data()), std::min(room, chunk.size()));
    return {};
  };
  if (auto done = perform(post.request, &post, on_head, on_chunk); !done) return shell::fail(done.error());
  return answer;
}

shell::Result<void> CurlHttpClient::perform(const HttpRequest& request, const HttpPost* post,
                                            const HeadHandler& on_head, const ChunkHandler& on_chunk) {
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) return shell::fail("cannot start an HTTP request");
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const auto& [name, value] : request.headers) {
    // "Name:" with nothing after it removes a header libcurl would add itself.
    const std::string line = value.empty() ? name + ":" : name + ": " + value;
    curl_slist* next = curl_slist_append(headers.get(), line.c_str());
    if (!next) return shell::fail("cannot start an HTTP request");
    // curl_slist_append returns the same head for a list that is not empty, so without release()
    // first, reset() would free the list just extended. If the append fails, `headers` still owns
    // the old list and frees it.
    headers.release();
    headers.reset(next);
  }

  Transfer t;
  t.request = &request;
  t.post = post;
  t.on_head = &on_head;
  t.on_chunk = &on_chunk;
  t.curl = curl.get();
  char error_buffer[CURL_ERROR_SIZE] = {};

  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  if (post) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl does not copy the body, and a string_view need not end in a zero byte, hence the
    // explicit size below.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, post->body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post->body.size()));
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  } else {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  }
  // Keeps libcurl from using signals for its timeouts, which does not go well with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect never leads to plain http, where anyone on the way could read
  // or change the answer; only the address the caller chose may be http.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (!ca_file_.empty()) {
    curl_easy_setopt(c, CURLOPT_CAINFO, ca_file_.c_str());
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  // Without this, on_progress is not called, and cancelling, the deadline and the stall limit stop
  // working.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  if (request.connect_timeout.count() > 0) {
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
  }
  if (request.total_timeout.count() > 0) {
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count()));
  }

  const CURLcode rc = curl_easy_perform(c);
  // Checked before rc, which for our own aborts holds just a generic libcurl error. An HTTP status
  // such as 404 is no error here: it reaches on_head like a 200 does.
  if (t.failure) return shell::fail(*t.failure);
  if (rc != CURLE_OK)
    return shell::fail(error_buffer[0] ? std::string(error_buffer) : curl_easy_strerror(rc));
  // A response without a body never reached the body callback.
  if (!t.deliver_head()) return shell::fail(*t.failure);
  return {};
}

}  // namespace app_update
