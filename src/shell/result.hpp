#pragma once
#include <expected>
#include <string>

namespace shell {

// Command bodies return their value or one error text; nothing is thrown
// across the bridge.
template <class T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

}  // namespace shell
