/*
 * Looks up embedded front-end files and unpacks them. A request path goes through resolve_asset,
 * which tries candidate names with AssetSet::find, and the entry it returns is handed to
 * read_asset for its content.
 */
#include "shell/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace shell {

const EmbeddedFile* AssetSet::find(std::string_view path) const {
  // Binary search, so files must stay sorted by the same byte-wise order that string_view compares
  // with.
  auto it = std::lower_bound(files.begin(), files.end(), path,
                             [](const EmbeddedFile& f, std::string_view p) { return f.path < p; });
  return it != files.end() && it->path == path ? &*it : nullptr;
}

std::span<const std::string_view> AssetSet::inline_hashes(std::string_view page_path) const {
  for (const auto& page : page_hashes) {
    if (page.path == page_path) return page.script_hashes;
  }
  return {};
}

const EmbeddedFile* resolve_asset(const AssetSet& assets, std::string_view path) {
  std::string base(path);
  // With "/about/" the lookups are "/about/", "/about.html", "/about/index.html", then the entry
  // page.
  if (base.empty() || base.front() != '/') base.insert(base.begin(), '/');
  if (const auto* f = assets.find(base)) return f;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base != "/") {
    if (const auto* f = assets.find(base + ".html")) return f;
  }
  if (const auto* f = assets.find(base == "/" ? "/index.html" : base + "/index.html")) return f;
  return assets.find(kEntryPage);
}

Result<std::string> read_asset(const AssetSet& assets, const EmbeddedFile& file) {
  if (file.raw_size == 0) return std::string();
  std::string out(file.raw_size, '\0');
  std::size_t decoded = out.size();
  // decoded goes in as the buffer's capacity and comes back as the bytes written, so content
  // shorter than raw_size is refused too.
  auto status = BrotliDecoderDecompress(file.size, assets.bundle + file.offset, &decoded,
                                        reinterpret_cast<std::uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.raw_size) {
    return fail("embedded file " + std::string(file.path) + " is damaged");
  }
  return out;
}

}  // namespace shell
