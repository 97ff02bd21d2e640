#pragma once
#include <string_view>

namespace app {

// An identifier that may name a file or folder: not empty, and only ASCII
// letters, digits, '-' and '_' (so no separator, no "..", nothing hidden).
inline bool is_safe_id(std::string_view id) {
  if (id.empty()) return false;
  for (const char ch : id) {
    const auto c = static_cast<unsigned char>(ch);
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace app
