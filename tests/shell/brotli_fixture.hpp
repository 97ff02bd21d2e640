/*
 * Compresses the given files with brotli into one string and records where each one lies. The
 * constructor does all the work; set() then hands out an AssetSet that refers to this fixture's
 * memory, so the fixture must outlive it.
 */
#pragma once
// A small in-memory asset set for resolver and serving tests.
#include <brotli/encode.h>

#include <string>
#include <vector>

#include "shell/assets.hpp"

namespace test_support {

class AssetFixture {
 public:
  struct File {
    std::string path;
    std::string content_type;
    std::string content;
  };

  explicit AssetFixture(std::vector<File> files) : files_(std::move(files)) {
    for (const auto& f : files_) {
      // Sized for the worst case, so size goes in as the capacity and comes back as the packed
      // length.
      std::string packed(BrotliEncoderMaxCompressedSize(f.content.size()) + 16, '\0');
      size_t size = packed.size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, f.content.size(),
                            reinterpret_cast<const uint8_t*>(f.content.data()), &size,
                            reinterpret_cast<uint8_t*>(packed.data()));
      // Must come before the append: bundle_.size() is still the offset at which this file will
      // start.
      entries_.push_back({f.path, f.content_type, bundle_.size(), size, f.content.size()});
      bundle_.append(packed, 0, size);
    }
  }

  shell::AssetSet set(std::span<const std::string_view> hashes = {},
                      std::span<const shell::PageHashes> pages = {}) const {
    return shell::AssetSet{entries_, hashes, pages, reinterpret_cast<const unsigned char*>(bundle_.data())};
  }

 private:
  std::vector<File> files_;  // entries point into these strings
  std::vector<shell::EmbeddedFile> entries_;
  std::string bundle_;
};

}  // namespace test_support
