// Build tool: compresses every file of the front end's build output with
// Brotli into one bundle, and writes the assembler file that pulls the bundle
// into the executable (.incbin) plus the C++ table that describes it: path,
// offset, size and content type of each file, the CSP hash of every script
// file and the inline-script hashes of every HTML page.
//
// usage: embed_assets <dist-dir> <out-dir>
#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/content_type.hpp"

namespace fs = std::filesystem;

namespace {

struct Asset {
  std::string path;  // "/assets/x.js"
  fs::path source;
  std::string raw;
  std::string packed;
  std::vector<std::string> inline_hashes;
};

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  if (!in && !in.eof()) throw std::runtime_error("cannot read " + p.string());
  return ss.str();
}

// Unchanged files are only touched, so the build sees this step as done.
void write_if_changed(const fs::path& p, const std::string& content) {
  if (fs::exists(p) && read_all(p) == content) {
    fs::last_write_time(p, fs::file_time_type::clock::now());
    return;
  }
  fs::path tmp = p;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << content;
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  fs::rename(tmp, p);
}

std::string csp_hash(std::string_view data) {
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(data.data()), static_cast<gssize>(data.size()));
  guint8 digest[32];
  gsize len = sizeof digest;
  g_checksum_get_digest(sum, digest, &len);
  g_checksum_free(sum);
  gchar* b64 = g_base64_encode(digest, len);
  std::string out = "'sha256-" + std::string(b64) + "'";
  g_free(b64);
  return out;
}

bool is_text_kind(std::string_view type) {
  return type.starts_with("text/") || type.starts_with("application/json") || type == "image/svg+xml" ||
         type == "model/gltf+json";
}

std::string compress(const std::string& raw, bool text) {
  // Already-compressed media gains nothing from the slowest setting.
  const int quality = text ? BROTLI_MAX_QUALITY : 5;
  std::string out(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
  size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                             reinterpret_cast<const uint8_t*>(raw.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(g_ascii_tolower(c));
  return s;
}

// Bodies of <script> elements without a src attribute.
std::vector<std::string> inline_scripts(const std::string& html) {
  std::vector<std::string> out;
  const std::string low = lower(html);
  size_t pos = 0;
  while ((pos = low.find("<script", pos)) != std::string::npos) {
    size_t tag_end = low.find('>', pos);
    if (tag_end == std::string::npos) break;
    size_t close = low.find("</script", tag_end);
    if (close == std::string::npos) break;
    const std::string tag = low.substr(pos, tag_end - pos);
    if (tag.find(" src=") == std::string::npos && tag.find(" src ") == std::string::npos) {
      out.push_back(html.substr(tag_end + 1, close - tag_end - 1));
    }
    pos = close;
  }
  return out;
}

std::string cpp_literal(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: embed_assets <dist-dir> <out-dir>\n";
    return 2;
  }
  try {
    const fs::path dist = argv[1];
    const fs::path out_dir = argv[2];
    fs::create_directories(out_dir);

    std::vector<Asset> assets;
    if (fs::is_directory(dist)) {
      for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        if (!entry.is_regular_file()) continue;
        std::string rel = fs::relative(entry.path(), dist).generic_string();
        assets.push_back(Asset{"/" + rel, entry.path(), {}, {}, {}});
      }
    }
    std::sort(assets.begin(), assets.end(), [](const Asset& a, const Asset& b) { return a.path < b.path; });

    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    std::exception_ptr error;
    std::mutex error_mutex;
    const unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned i = 0; i < n; ++i) {
      workers.emplace_back([&] {
        try {
          for (size_t k; (k = next++) < assets.size();) {
            auto& a = assets[k];
            a.raw = read_all(a.source);
            a.packed = compress(a.raw, is_text_kind(shell::content_type_for(a.path)));
          }
        } catch (...) {
          std::lock_guard lock(error_mutex);
          error = std::current_exception();
        }
      });
    }
    for (auto& w : workers) w.join();
    if (error) std::rethrow_exception(error);

    std::string bundle;
    std::ostringstream table;
    std::ostringstream hashes;
    std::ostringstream pages;
    std::ostringstream page_table;
    size_t script_count = 0;
    size_t page_count = 0;
    table << "// Generated by embed_assets; do not edit.\n"
          << "#include <array>\n#include <string_view>\n\n#include \"app/embedded_assets.hpp\"\n\n"
          << "extern \"C\" const unsigned char tempovia_web_bundle[];\n\n"
          << "namespace app {\nnamespace {\n\n";
    std::ostringstream files;
    for (const auto& a : assets) {
      const auto type = shell::content_type_for(a.path);
      files << "    shell::EmbeddedFile{" << cpp_literal(a.path) << ", " << cpp_literal(type) << ", "
            << bundle.size() << "u, " << a.packed.size() << "u, " << a.raw.size() << "u},\n";
      bundle += a.packed;
      if (type.starts_with("text/javascript")) {
        hashes << "    " << cpp_literal(csp_hash(a.raw)) << ",\n";
        ++script_count;
      }
      if (type.starts_with("text/html")) {
        const auto scripts = inline_scripts(a.raw);
        pages << "constexpr std::array<std::string_view, " << scripts.size() << "> kPage" << page_count
              << "Hashes{\n";
        for (const auto& s : scripts) pages << "    " << cpp_literal(csp_hash(s)) << ",\n";
        pages << "};\n";
        page_table << "    shell::PageHashes{" << cpp_literal(a.path) << ", kPage" << page_count
                   << "Hashes},\n";
        ++page_count;
      }
    }
    table << "constexpr std::array<shell::EmbeddedFile, " << assets.size() << "> kFiles{\n"
          << files.str() << "};\n\n"
          << "constexpr std::array<std::string_view, " << script_count << "> kScriptHashes{\n"
          << hashes.str() << "};\n\n"
          << pages.str() << "\n"
          << "constexpr std::array<shell::PageHashes, " << page_count << "> kPages{\n"
          << page_table.str() << "};\n\n"
          << "}  // namespace\n\n"
          << "shell::AssetSet embedded_assets() {\n"
          << "  return shell::AssetSet{kFiles, kScriptHashes, kPages, tempovia_web_bundle};\n"
          << "}\n\n}  // namespace app\n";

    const fs::path bundle_path = out_dir / "web_bundle.bin";
    // One padding byte keeps the symbol valid for an empty front end.
    write_if_changed(bundle_path, bundle + std::string(1, '\0'));
    std::ostringstream as;
    as << "/* Generated by embed_assets; do not edit. */\n"
       << "  .section .rodata.tempovia_web,\"a\"\n"
       << "  .balign 16\n"
       << "  .global tempovia_web_bundle\n"
       << "tempovia_web_bundle:\n"
       << "  .incbin " << cpp_literal(fs::absolute(bundle_path).string()) << "\n"
       << "  .section .note.GNU-stack,\"\",%progbits\n";
    write_if_changed(out_dir / "web_assets.S", as.str());
    write_if_changed(out_dir / "web_assets_table.cpp", table.str());
    std::cout << "embedded " << assets.size() << " files (" << script_count << " scripts, " << bundle.size()
              << " bytes compressed)\n";
  } catch (const std::exception& e) {
    std::cerr << "embed_assets: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
