#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace motion_device {

// One code point decoded strictly: no overlong forms, no surrogates, nothing
// above U+10FFFF. Empty when the bytes at `pos` are not valid UTF-8.
struct CodePoint {
  char32_t value;
  std::size_t length;
};
std::optional<CodePoint> decode_utf8_at(std::string_view bytes, std::size_t pos);

// Texts from the system (USB descriptors) may hold anything; JSON needs valid
// UTF-8, so invalid sequences become U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace motion_device
