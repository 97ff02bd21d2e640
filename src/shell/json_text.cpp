#include "shell/json_text.hpp"

#include <glib.h>
#include <simdjson.h>

#include <array>

namespace shell {
namespace {

struct TooDeep {};

// Checks the text as parse_json reads it, to the same depth, keeping
// nothing: a value outside every container (or an array there) is no object.
class ObjectCheck {
 public:
  bool null() { return inside(); }
  bool boolean(bool) { return inside(); }
  bool number_integer(json::number_integer_t) { return inside(); }
  bool number_unsigned(json::number_unsigned_t) { return inside(); }
  bool number_float(json::number_float_t, const json::string_t&) { return inside(); }
  bool string(json::string_t&) { return inside(); }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(); }
  bool key(json::string_t&) { return true; }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return inside() && open(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  bool inside() const { return depth_ > 0; }
  bool open() { return depth_++ < kMaxJsonDepth; }
  bool close() {
    --depth_;
    return true;
  }
  int depth_ = 0;
};

}  // namespace

bool is_json_object_text(std::string_view text) {
  // The vectorised parser reads a long log about ten times faster. It takes
  // no text the lexer refuses, except \u escapes (it lets a lone surrogate
  // through), so text with any, and whatever it refuses (it is stricter about
  // huge numbers and depth), goes to the lexer, whose word holds.
  constexpr std::size_t kLongestQuick = 1 << 20;  // keeps each thread's parser small
  if (text.size() <= kLongestQuick && text.find("\\u") == std::string_view::npos) {
    thread_local simdjson::dom::parser parser;
    // its depth holds as it grows; without it, it would allow more
    thread_local const bool deep_enough =
        parser.allocate(simdjson::SIMDJSON_PADDING, kMaxJsonDepth) == simdjson::SUCCESS;
    simdjson::dom::element value;
    if (deep_enough && !parser.parse(text.data(), text.size()).get(value) && value.is_object()) return true;
  }
  ObjectCheck check;
  return json::sax_parse(text.begin(), text.end(), &check);
}

void append_ascii_json(std::string& out, std::string_view text) {
  constexpr std::string_view kHex = "0123456789abcdef";
  const auto unit = [&](gunichar u) {
    const std::array<char, 6> escaped{
        '\\', 'u', kHex[(u >> 12) & 15], kHex[(u >> 8) & 15], kHex[(u >> 4) & 15], kHex[u & 15]};
    out.append(escaped.data(), escaped.size());
  };
  out.reserve(out.size() + text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t ascii_end = at;
    while (ascii_end < text.size() && static_cast<unsigned char>(text[ascii_end]) < 0x80) ++ascii_end;
    out.append(text.substr(at, ascii_end - at));
    if (ascii_end == text.size()) break;
    gunichar c =
        g_utf8_get_char_validated(text.data() + ascii_end, static_cast<gssize>(text.size() - ascii_end));
    std::size_t length = 1;
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      c = 0xFFFD;
    } else {
      length = static_cast<std::size_t>(g_utf8_skip[static_cast<unsigned char>(text[ascii_end])]);
    }
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
    at = ascii_end + length;
  }
}

std::string encode_json(const json& value) {
  return value.dump(-1, ' ', true, json::error_handler_t::replace);
}

Result<json> parse_json(std::string_view text) {
  // The parser itself keeps its own stack; the callback stops it as soon as
  // a container would open below the limit.
  const json::parser_callback_t limit_depth = [](int depth, json::parse_event_t event, json&) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth) {
      throw TooDeep{};
    }
    return true;
  };
  try {
    return json::parse(text, limit_depth);
  } catch (const TooDeep&) {
    return fail("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  } catch (const json::exception& e) {
    return fail(e.what());
  }
}

}  // namespace shell
