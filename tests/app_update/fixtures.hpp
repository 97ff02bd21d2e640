#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

using ByteVector = std::vector<std::uint8_t>;

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string base64(std::string_view bytes);
std::string unbase64(std::string_view text);
std::string read_file(const std::filesystem::path& path);

// A throwaway key pair made with Debian's minisign CLI.
struct MinisignKey {
  std::filesystem::path public_file;
  std::filesystem::path secret_file;
  std::string pubkey_base64;  // what the release configuration carries
};
MinisignKey make_minisign_key(const std::filesystem::path& folder);

// Signs the bytes with the CLI and answers the .minisig file's text.
// `legacy` makes the non-prehashed "Ed" form.
std::string minisign_sign(const MinisignKey& key, const ByteVector& data, const std::string& trusted_comment,
                          bool legacy = false);

// One entry of a .tar.gz built for a test.
struct TarEntry {
  enum class Kind { File, Folder, Symlink, Hardlink, Fifo };
  std::string path;
  Kind kind = Kind::File;
  std::string content;  // file bytes, or the link target
  unsigned mode = 0644;
};
ByteVector make_tar_gz(const std::vector<TarEntry>& entries);

// A package holding an executable `tempovia` script that prints `version`.
ByteVector make_program_package(const std::string& version);

}  // namespace test_support
