/*
 * Makes the inputs the updater tests work on: temporary folders, keys and signatures from the
 * minisign command line, and gzip-compressed tar archives that libarchive writes straight into
 * memory. Signing takes a key made by make_minisign_key and puts its working files beside that
 * key's secret file, so the folder has to outlive the signing. Failures of the folder, base64 and
 * command helpers come out as exceptions.
 */
#include "app_update/fixtures.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  // mkdtemp overwrites the six X characters in place, so the pattern is a mutable string and path_
  // is taken from it only afterwards.
  std::string pattern = (fs::temp_directory_path() / "tempovia-update-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string base64(std::string_view bytes) {
  // The encoded length counts a terminating NUL: 3 bytes give 5, cut back to 4 below, and empty
  // input gives 1, cut to an empty string.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // terminating NUL
  return out;
}

std::string unbase64(std::string_view text) {
  // Decoded bytes never outnumber the text's characters, so this buffer is large enough; len then
  // gives the real size. No characters are set to be ignored, so even a line break in the text is
  // refused.
  std::string out(text.size(), '\0');
  std::size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    throw std::runtime_error("bad base64");
  }
  out.resize(len);
  return out;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {

void run(const std::string& command) {
  // A command that cannot be found also ends here, as the shell then exits with a nonzero status.
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

}  // namespace

MinisignKey make_minisign_key(const fs::path& folder) {
  fs::create_directories(folder);
  MinisignKey key{folder / "update.pub", folder / "update.key", {}};
  // -W makes a key without a password, so neither this call nor a later signing stops at a prompt.
  run("minisign -G -W -p '" + key.public_file.string() + "' -s '" + key.secret_file.string() + "'");
  // The whole file is encoded, its untrusted comment line included, not just the key line.
  key.pubkey_base64 = base64(read_file(key.public_file));
  return key;
}

std::string minisign_sign(const MinisignKey& key, const ByteVector& data, const std::string& trusted_comment,
                          bool legacy) {
  // Shared by all keys, so that repeated signings in one process write signed-1.bin, signed-2.bin
  // and so on.
  static int counter = 0;
  const fs::path file = key.secret_file.parent_path() / ("signed-" + std::to_string(++counter) + ".bin");
  {
    // The inner scope closes the stream, so the bytes are on disk before minisign opens the file.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  std::string command = "minisign -S " + std::string(legacy ? "-l " : "") + "-s '" +
                        key.secret_file.string() + "' -m '" + file.string() + "'";
  if (!trusted_comment.empty()) command += " -t '" + trusted_comment + "'";
  run(command);
  return read_file(file.string() + ".minisig");
}

namespace {

la_ssize_t append_bytes(archive*, void* user, const void* buffer, size_t length) {
  auto* out = static_cast<ByteVector*>(user);
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  out->insert(out->end(), bytes, bytes + length);
  // Answering the full length tells libarchive that the whole block was taken.
  return static_cast<la_ssize_t>(length);
}

}  // namespace

ByteVector make_tar_gz(const std::vector<TarEntry>& entries) {
  ByteVector out;
  archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  // A last block of 1 byte means no padding, so the output ends where the gzip data ends.
  archive_write_set_bytes_in_last_block(a, 1);
  archive_write_open(a, &out, nullptr, append_bytes, nullptr);
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    archive_entry_set_perm(entry, e.mode);
    switch (e.kind) {
      case TarEntry::Kind::File:
        archive_entry_set_filetype(entry, AE_IFREG);
        // The size has to be in the header before the data is written, since libarchive takes no
        // more data than the header declares.
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
        break;
      case TarEntry::Kind::Folder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
      case TarEntry::Kind::Symlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.content.c_str());
        break;
      case TarEntry::Kind::Hardlink:
        archive_entry_set_filetype(entry, AE_IFREG);
        // For both kinds of link, content is the target, and no data follows the header.
        archive_entry_set_hardlink(entry, e.content.c_str());
        break;
      case TarEntry::Kind::Fifo:
        archive_entry_set_filetype(entry, AE_IFIFO);
        break;
    }
    archive_write_header(a, entry);
    if (e.kind == TarEntry::Kind::File) archive_write_data(a, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  // Closing writes the end of the archive and flushes the gzip filter; until then `out` is
  // incomplete.
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

ByteVector make_program_package(const std::string& version) {
  return make_tar_gz({
      {"./", TarEntry::Kind::Folder, "", 0755},
      {"./tempovia", TarEntry::Kind::File, "#!/bin/sh\necho " + version + "\n", 0755},
      {"./lib", TarEntry::Kind::Folder, "", 0755},
      {"./lib/libtempovia.so.1", TarEntry::Kind::File, "not really a library", 0644},
      {"./lib/libtempovia.so", TarEntry::Kind::Symlink, "libtempovia.so.1", 0777},
  });
}

}  // namespace test_support
