/*
 * Converts identifiers between their 36-character text and 16 bytes, accepting either letter case
 * but writing lower case.
 */
#include "bluetooth_motion/uuid.hpp"

namespace bluetooth_motion::ble {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

shell::Result<Uuid> Uuid::parse(std::string_view text) {
  if (text.size() != 36) {
    return shell::fail("invalid length: expected 36 characters, found " + std::to_string(text.size()));
  }
  Uuid uuid;
  std::size_t byte = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return shell::fail("invalid group separator at " + std::to_string(i + 1));
      ++i;
      continue;
    }
    // The digit groups between separators have even lengths, so a pair never straddles a '-' and i
    // + 1 stays within the text. The 32 digits fill exactly 16 bytes.
    int hi = hex_value(text[i]);
    int lo = hex_value(text[i + 1]);
    if (hi < 0 || lo < 0) {
      // Positions are reported from 1: a bad second digit at i = 0 is character 2.
      return shell::fail("invalid character at " + std::to_string(i + (hi < 0 ? 1 : 2)));
    }
    uuid.bytes_[byte++] = static_cast<std::uint8_t>(hi * 16 + lo);
    i += 2;
  }
  return uuid;
}

std::string Uuid::text() const {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(digits[bytes_[i] >> 4]);
    out.push_back(digits[bytes_[i] & 0x0F]);
  }
  return out;
}

}  // namespace bluetooth_motion::ble
