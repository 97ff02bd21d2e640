#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace app_update {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": the signature covers the BLAKE2b-512 hash of the data
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// Both take the Base64 text of the whole minisign file (the form the
// release configuration and the update manifest carry).
shell::Result<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_file);
shell::Result<MinisignSignature> parse_minisign_signature(std::string_view base64_file);

// Checks key id, the data signature and the global signature over the
// trusted comment; answers the verified trusted comment.
shell::Result<std::string> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& sig,
                                           std::span<const std::uint8_t> data);

// Key ids print as minisign does: the little-endian number in upper-case hex.
std::string key_id_hex(const std::array<std::uint8_t, 8>& id);

}  // namespace app_update
