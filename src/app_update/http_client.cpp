/*
 * Turns parts of a response head into usable values: a status line for people to read, and a body
 * length that is given only when the header's whole text is a valid number.
 */
#include "app_update/http_client.hpp"

#include <charconv>

namespace app_update {
namespace {

// Null for a code not listed makes status_text fall back to the server's phrase.
const char* standard_reason(long status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 408:
      return "Request Timeout";
    case 410:
      return "Gone";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return nullptr;
  }
}

}  // namespace

// A 404 sent with the phrase "Gone away" still gives "404 Not Found"; an unlisted 418 without a
// phrase gives just "418".
std::string status_text(const HttpResponseHead& head) {
  std::string text = std::to_string(head.status);
  if (const char* reason = standard_reason(head.status)) {
    text += ' ';
    text += reason;
  } else if (!head.reason.empty()) {
    text += ' ';
    text += head.reason;
  }
  return text;
}

std::optional<std::uint64_t> parse_content_length(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  // A space (0x20) is refused here; a tab passes but fails below, as it is no digit.
  for (unsigned char c : *value) {
    if (!(c == '\t' || (c >= 0x21 && c <= 0x7E))) return std::nullopt;
  }
  std::string_view digits = *value;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  // One '+' is already gone, so "+5" gives 5 while "++5" and "-5" stop here.
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  std::uint64_t n = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // "12abc" parses as 12 but leaves ptr at 'a', and 18446744073709551616 (2^64) sets ec, so
  // neither yields a length.
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
  return n;
}

}  // namespace app_update
