#include "app_update/text_trim.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace app_update {
namespace {

constexpr std::array<char32_t, 25> kWhiteSpace{
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
    0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

bool is_white_space(char32_t c) { return std::ranges::find(kWhiteSpace, c) != kWhiteSpace.end(); }

// Length of the UTF-8 sequence starting with lead byte b (1 for a stray byte).
std::size_t sequence_length(unsigned char b) {
  if (b >= 0xF0 && b < 0xF8) return 4;
  if (b >= 0xE0) return b < 0xF0 ? 3 : 1;
  if (b >= 0xC0) return 2;
  return 1;
}

// Decodes the code point at text[pos] of length len; U+FFFD-like sentinel when malformed.
char32_t decode(std::string_view text, std::size_t pos, std::size_t len) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (len == 1) return b0 < 0x80 ? b0 : 0xFFFFFFFF;
  char32_t c = b0 & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if ((b & 0xC0) != 0x80) return 0xFFFFFFFF;
    c = (c << 6) | (b & 0x3F);
  }
  return c;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  // From the front: decode forward.
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t len = sequence_length(static_cast<unsigned char>(text[start]));
    if (start + len > text.size() || !is_white_space(decode(text, start, len))) break;
    start += len;
  }
  // From the back: find each sequence's lead byte, then decode it.
  std::size_t end = text.size();
  while (end > start) {
    std::size_t lead = end - 1;
    while (lead > start && end - lead < 4 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
    const std::size_t len = end - lead;
    if (sequence_length(static_cast<unsigned char>(text[lead])) != len) break;
    if (!is_white_space(decode(text, lead, len))) break;
    end = lead;
  }
  return text.substr(start, end - start);
}

}  // namespace app_update
