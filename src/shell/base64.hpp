#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace shell {

// Standard Base64 (RFC 4648 alphabet), written with padding.
std::string base64_encode(std::span<const std::uint8_t> data);
// Padding is optional; characters in `ignore` (e.g. line breaks) are skipped.
Result<std::vector<std::uint8_t>> base64_decode(std::string_view text, std::string_view ignore = {});

}  // namespace shell
