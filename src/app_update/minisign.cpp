/*
 * Turns the Base64 text of minisign key and signature files into fixed-size byte arrays and checks
 * a download against them. Both parsers decode the outer Base64, split the result into lines, then
 * decode the inner Base64 lines and test their exact length before copying any bytes. Verification
 * takes the parsed structs, so parsing has to succeed first. It answers the trusted comment only
 * after both signatures hold.
 */
#include "app_update/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "shell/base64.hpp"

namespace app_update {
namespace {

// The views point into the caller's text, which must outlive them. A final newline adds no empty
// line, so "a\r\nb\n" gives "a" and "b", and empty text gives no lines.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    auto line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

shell::Result<std::string> decode_file(std::string_view base64_file, const char* what) {
  auto raw = shell::base64_decode(base64_file, " \t\r\n");
  if (!raw) return shell::fail(std::string(what) + " is not valid Base64");
  return std::string(raw->begin(), raw->end());
}

// The static runs sodium_init once, even with several threads calling. It answers 1 when the
// library was already initialised, hence the test for >= 0.
bool sodium_ready() {
  static const bool ok = sodium_init() >= 0;
  return ok;
}

}  // namespace

std::string key_id_hex(const std::array<std::uint8_t, 8>& id) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  // Walks from the last byte to the first: bytes 01 02 03 04 05 06 07 08 print as
  // 0807060504030201.
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    out += digits[*it >> 4];
    out += digits[*it & 0xF];
  }
  return out;
}

shell::Result<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_file) {
  auto file = decode_file(base64_file, "update public key");
  if (!file) return shell::fail(file.error());
  const auto lines = lines_of(*file);
  if (lines.size() < 2 || !lines[0].starts_with("untrusted comment:")) {
    return shell::fail("update public key is not a minisign public-key file");
  }
  const auto raw = shell::base64_decode(lines[1]);
  // 42 bytes are the 2 algorithm letters, 8 of key id and 32 of key. The fixed offsets in the
  // copies below rely on this length check.
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
    return shell::fail("update public key is not a minisign Ed25519 key");
  }
  MinisignPublicKey key;
  std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw->begin() + 10, 32, key.key.begin());
  return key;
}

shell::Result<MinisignSignature> parse_minisign_signature(std::string_view base64_file) {
  auto file = decode_file(base64_file, "update signature");
  if (!file) return shell::fail(file.error());
  const auto lines = lines_of(*file);
  static constexpr std::string_view kTrusted = "trusted comment: ";
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(kTrusted)) {
    return shell::fail("update signature is not a minisign signature file");
  }
  const auto sig = shell::base64_decode(lines[1]);
  // 74 bytes are 2 letters, 8 of key id and 64 of signature. A small 'd' means the data itself was
  // signed, a capital 'D' its hash.
  if (!sig || sig->size() != 74 || (*sig)[0] != 'E' || ((*sig)[1] != 'd' && (*sig)[1] != 'D')) {
    return shell::fail("update signature has an unknown algorithm or length");
  }
  const auto global = shell::base64_decode(lines[3]);
  if (!global || global->size() != 64)
    return shell::fail("update signature has a malformed global signature");
  MinisignSignature out;
  out.prehashed = (*sig)[1] == 'D';
  std::copy_n(sig->begin() + 2, 8, out.key_id.begin());
  std::copy_n(sig->begin() + 10, 64, out.signature.begin());
  // Stored without the prefix, because the global signature covers only the text after it.
  out.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  std::copy_n(global->begin(), 64, out.global_signature.begin());
  return out;
}

shell::Result<std::string> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& sig,
                                           std::span<const std::uint8_t> data) {
  if (!sodium_ready()) return shell::fail("cannot initialise the signature library");
  // Compared before any signature work, so a package signed with another key gets an error naming
  // both ids rather than a plain mismatch.
  if (sig.key_id != key.key_id) {
    return shell::fail("update signed with key " + key_id_hex(sig.key_id) + ", expected key " +
                       key_id_hex(key.key_id));
  }
  int rc = 0;
  if (sig.prehashed) {
    // The hash must be the full 64 bytes, as the signature was made over exactly that many.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
    rc = crypto_sign_verify_detached(sig.signature.data(), hash.data(), hash.size(), key.key.data());
  } else {
    rc = crypto_sign_verify_detached(sig.signature.data(), data.data(), data.size(), key.key.data());
  }
  if (rc != 0) return shell::fail("update signature does not match the download");

  // The signed message is the 64 signature bytes followed directly by the comment text. This ties
  // the comment to this one data signature, so it can't be moved to another package.
  std::vector<std::uint8_t> global(sig.signature.begin(), sig.signature.end());
  global.insert(global.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), global.data(), global.size(),
                                  key.key.data()) != 0) {
    return shell::fail("update signature's trusted comment does not verify");
  }
  return sig.trusted_comment;
}

}  // namespace app_update
