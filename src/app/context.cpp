/*
 * Fills a shell::Context in memory from constants, build_config values and the caller's asset set.
 * The icon pixels and the policy come from two local helpers. make_context only forwards to
 * generate_context, so a change to the context belongs in the latter.
 */
#include "app/context.hpp"

#include <algorithm>
#include <cmath>

#include "app/build_config.hpp"

namespace app {
namespace {

// 32 x 32 window icon: an orange disc with a lighter beat dot, drawn here so
// no image file is needed.
std::vector<std::uint8_t> window_icon(unsigned side) {
  std::vector<std::uint8_t> rgba(side * side * 4, 0);
  // For an even side the centre falls between two pixels: side 32 gives 15.5, which keeps the disc
  // symmetric.
  const double c = (side - 1) / 2.0;
  for (unsigned y = 0; y < side; ++y) {
    for (unsigned x = 0; x < side; ++x) {
      const double d = std::hypot(x - c, y - c);
      // Opacity drops from 1 to 0 across the last pixel of the radius, which smooths the edge.
      // With side 32, the pixel x=0, y=15 has d of about 15.51, so alpha is about 0.49 and is
      // stored as 125; the corners clamp to 0.
      const double alpha = std::clamp(side / 2.0 - d, 0.0, 1.0);
      const bool dot = std::hypot(x - c, y - c - 2) < side / 6.0;
      auto* p = &rgba[(y * side + x) * 4];
      p[0] = dot ? 0xff : 0xf2;
      p[1] = dot ? 0xe3 : 0x6b;
      p[2] = dot ? 0xc4 : 0x1d;
      p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
    }
  }
  return rgba;
}

std::vector<shell::CspDirective> content_security_policy() {
  // The command channel and the local-file protocol keep their usual HTTP
  // origins; on this platform nothing answers there, so they grant nothing.
  const std::vector<std::string> media{"'self'", "asset:", "http://asset.localhost", "blob:", "data:"};
  // default-src covers the resource kinds that have no entry of their own. Inline styles are
  // allowed, inline scripts are not.
  return {
      {"default-src", {"'self'"}},
      {"connect-src", {"'self'", "ipc:", "http://ipc.localhost"}},
      {"img-src", media},
      {"media-src", media},
      {"font-src", {"'self'", "data:"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"script-src", {"'self'"}},
      {"object-src", {"'none'"}},
      {"base-uri", {"'self'"}},
      {"frame-ancestors", {"'none'"}},
  };
}

}  // namespace

shell::Context generate_context(shell::AssetSet assets) {
  shell::Context context;
  // icon_size has to match the argument of window_icon, because the pixel buffer (32 x 32 x 4 =
  // 4096 bytes) carries no dimensions.
  context.package = shell::PackageInfo{
      .product_name = "Tempovia",
      .version = build_config::kVersion,
      .identifier = kIdentifier,
      .authors = "Corvina",
      .description = "Velora",
      .package_name = "velora",
      .icon_size = 32,
      .icon_rgba = window_icon(32),
  };
  context.windows.push_back(shell::WindowConfig{
      .label = "main",
      .url = "index.html",
      .title = "Tempovia",
      .width = 1280,
      .height = 800,
      .min_width = 800,
      .min_height = 520,
      .center = true,
  });
  context.csp = content_security_policy();
  context.assets = assets;
  context.plugins = shell::json::object();
  context.plugins["updater"] = {{"pubkey", build_config::kUpdaterPubkey},
                                {"windows", {{"installMode", "passive"}}}};
  return context;
}

shell::Context make_context(shell::AssetSet assets) { return generate_context(assets); }

}  // namespace app
