/*
 * Cleans arbitrary bytes into valid UTF-8: the decoder judges a single position, and the converter
 * copies what it accepts and substitutes what it refuses.
 */
#include "motion_device/utf8.hpp"

namespace motion_device {

// `pos` must lie inside `bytes`, since the lead byte is read unchecked.
std::optional<CodePoint> decode_utf8_at(std::string_view bytes, std::size_t pos) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(pos);
  if (lead < 0x80) return CodePoint{lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (pos + length > bytes.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char c = at(pos + i);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (c & 0x3F);
  }
  // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, below the three-byte minimum
  // 0x800.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return CodePoint{value, length};
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    if (auto cp = decode_utf8_at(bytes, pos)) {
      out.append(bytes.substr(pos, cp->length));
      pos += cp->length;
    } else {
      out.append("\xEF\xBF\xBD");
      // Skipping a single byte keeps valid text after a broken sequence: E2 82 41 gives two
      // replacement characters, then "A".
      ++pos;
    }
  }
  return out;
}

}  // namespace motion_device
