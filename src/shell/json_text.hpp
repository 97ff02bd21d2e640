#pragma once
#include <string>
#include <string_view>

#include "shell/json.hpp"
#include "shell/result.hpp"

namespace shell {

// Deepest nesting of arrays and objects the host accepts. Copies, dumps and
// comparisons of a JSON value recurse once per level, so hostile text nested
// far deeper would overflow the stack; nothing the program stores or receives
// comes near this.
inline constexpr int kMaxJsonDepth = 256;

// The one way JSON text enters the host (bridge requests, store files,
// update manifests). Errors carry the parser's message, or say the text is
// nested too deeply; the parse itself never recurses.
Result<json> parse_json(std::string_view text);

// Whether parse_json would answer an object for the text, found without
// building the value (a long log is checked line by line at reading speed).
bool is_json_object_text(std::string_view text);

// Appends JSON text with every non-ASCII character written as a \u escape:
// the same value, and on the page a string of one byte a character, half the
// size of one that holds any wider character. A byte that is not UTF-8 (never
// in text the host checked) becomes U+FFFD.
void append_ascii_json(std::string& out, std::string_view text);

// Compact JSON text, ASCII only (non-ASCII characters escaped); text that is
// not UTF-8 is replaced rather than refused.
std::string encode_json(const json& value);

}  // namespace shell
