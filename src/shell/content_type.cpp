/*
 * Picks a Content-Type from the extension of a path's last segment, ignoring letter case.
 */
#include "shell/content_type.hpp"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace shell {

std::string_view content_type_for(std::string_view path) {
  // The size must match the number of rows. A larger one would leave empty rows at the end, and a
  // name ending in a dot would match them and get an empty type.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kTypes{{
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"txt", "text/plain; charset=utf-8"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"webp", "image/webp"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"ico", "image/x-icon"},
      {"glb", "model/gltf-binary"},
      {"gltf", "model/gltf+json"},
      {"mp3", "audio/mpeg"},
      {"wav", "audio/wav"},
      {"ogg", "audio/ogg"},
      {"wasm", "application/wasm"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"ttf", "font/ttf"},
  }};
  const auto slash = path.rfind('/');
  // Only the last segment is searched, so the dot in "/v1.2/readme" is not taken for an extension.
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The last dot counts: "app.min.js" gives "js".
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(name.substr(dot + 1));
  // tolower is undefined for negative values, hence the cast through unsigned char.
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [key, type] : kTypes) {
    if (key == ext) return type;
  }
  return "application/octet-stream";
}

}  // namespace shell
