#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/assets.hpp"
#include "shell/json.hpp"

namespace shell {

struct PackageInfo {
  std::string product_name;
  std::string version;
  std::string identifier;  // also names the data and log folders
  std::string authors;
  std::string description;
  std::string package_name;
  unsigned icon_size = 0;               // square, pixels
  std::vector<std::uint8_t> icon_rgba;  // icon_size * icon_size * 4 bytes
};

struct WindowConfig {
  std::string label;
  std::string url;  // embedded page
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool center = false;
};

struct CspDirective {
  std::string name;
  std::vector<std::string> sources;
};

// Everything the shell needs that is fixed at build time. Built once before
// the application exists and read-only afterwards.
struct Context {
  PackageInfo package;
  std::vector<WindowConfig> windows;
  std::vector<CspDirective> csp;
  AssetSet assets;
  json plugins = json::object();  // per-plugin configuration sections
};

}  // namespace shell
