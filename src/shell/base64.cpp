/*
 * Converts between bytes and standard Base64 through libsodium, with padded output and lenient
 * padding on input.
 */
#include "shell/base64.hpp"

#include <sodium.h>

namespace shell {

std::string base64_encode(std::span<const std::uint8_t> data) {
  // The length libsodium gives includes a terminating NUL: 3 bytes need 4 characters plus 1.
  std::string out(sodium_base64_encoded_len(data.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), data.data(), data.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

Result<std::vector<std::uint8_t>> base64_decode(std::string_view text, std::string_view ignore) {
  // Padding (and ignored characters around it) is dropped, so padded and
  // unpadded text decode alike.
  while (!text.empty() && (text.back() == '=' || ignore.find(text.back()) != std::string_view::npos)) {
    text.remove_suffix(1);
  }
  const std::string skipped(ignore);
  // Room for a partial last group as well: 7 characters give 1 * 3 + 3 = 6 bytes, of which 5 are
  // used.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder can succeed after stopping at a foreign character, so end
  // must also be the end of the text.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(),
                        skipped.empty() ? nullptr : skipped.c_str(), &length, &end,
                        sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
      end != text.data() + text.size()) {
    return fail("invalid base64 text");
  }
  out.resize(length);
  return out;
}

}  // namespace shell
