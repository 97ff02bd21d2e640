/*
 * Decodes %XX escapes byte by byte and copies everything else, including '+', unchanged.
 */
#include "shell/percent_decode.hpp"

#include <glib.h>

namespace shell {

Result<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text, so "%4" at the end is refused.
    if (i + 2 >= text.size() || g_ascii_xdigit_value(text[i + 1]) < 0 ||
        g_ascii_xdigit_value(text[i + 2]) < 0) {
      return fail("malformed percent-encoding in: " + std::string(text));
    }
    // "%2F" gives 2 * 16 + 15 = 47, the character '/'. The loop's own step then passes the last
    // digit.
    out += static_cast<char>(g_ascii_xdigit_value(text[i + 1]) * 16 + g_ascii_xdigit_value(text[i + 2]));
    i += 2;
  }
  if (out.find('\0') != std::string::npos) return fail("percent-encoded text holds a NUL character");
  return out;
}

}  // namespace shell
