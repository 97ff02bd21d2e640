#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace bluetooth_motion::ble {

// A 128-bit GATT identifier. Parsed from its text once where it is used;
// compared by value, so letter case in the text plays no part.
class Uuid {
 public:
  Uuid() = default;
  static shell::Result<Uuid> parse(std::string_view text);
  std::string text() const;  // lower case, 8-4-4-4-12
  bool operator==(const Uuid&) const = default;
  auto operator<=>(const Uuid&) const = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace bluetooth_motion::ble
