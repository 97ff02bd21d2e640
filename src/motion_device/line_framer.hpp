#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace motion_device {

// Cuts the sensor's byte stream into lines: LF ends a line, CR is ignored,
// and a line that outgrows the cap is thrown away at the byte that overflows.
class LineFramer {
 public:
  static constexpr std::size_t kLineCap = 1024;

  LineFramer() { line_.reserve(512); }

  template <class OnLine>
  void feed(std::span<const std::uint8_t> bytes, OnLine&& on_line) {
    for (std::uint8_t b : bytes) {
      if (b == '\r') continue;
      if (b == '\n') {
        on_line(std::string_view(line_));
        line_.clear();
      } else if (line_.size() >= kLineCap) {
        line_.clear();
      } else {
        line_.push_back(static_cast<char>(b));
      }
    }
  }

  std::size_t pending() const { return line_.size(); }

 private:
  std::string line_;
};

}  // namespace motion_device
