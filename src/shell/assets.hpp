#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace shell {

// One file of the built front end, stored Brotli-compressed inside the
// executable's bundle at [offset, offset + size).
struct EmbeddedFile {
  std::string_view path;  // absolute within the site, e.g. "/assets/index-abc.js"
  std::string_view content_type;
  std::size_t offset = 0;
  std::size_t size = 0;
  std::size_t raw_size = 0;
};

// Inline-script hashes of one HTML page, as CSP source expressions.
struct PageHashes {
  std::string_view path;
  std::span<const std::string_view> script_hashes;
};

// The compiled-in front end: files sorted by path, the CSP hashes of every
// script file in build order, and the per-page inline-script hashes.
struct AssetSet {
  std::span<const EmbeddedFile> files;
  std::span<const std::string_view> script_hashes;
  std::span<const PageHashes> page_hashes;
  const unsigned char* bundle = nullptr;

  const EmbeddedFile* find(std::string_view path) const;
  std::span<const std::string_view> inline_hashes(std::string_view page_path) const;
};

inline constexpr std::string_view kEntryPage = "/index.html";

// The file that answers a request path (already without query and decoded):
// the path itself, then path + ".html", then path + "/index.html", and
// finally the entry page. Null only when the set has no entry page.
const EmbeddedFile* resolve_asset(const AssetSet& assets, std::string_view path);

// The decompressed content of one embedded file.
Result<std::string> read_asset(const AssetSet& assets, const EmbeddedFile& file);

}  // namespace shell
