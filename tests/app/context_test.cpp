/*
 * Checks the context the app is generated from: first package and window values, then the policy
 * text, then the updater section and the carried assets. Two tests generate from an empty asset
 * set, because package, window and policy values do not depend on embedded files. The last one
 * passes the embedded assets and compares counts with that same object, so it holds with or
 * without a front-end build.
 */
#include "app/context.hpp"

#include <gtest/gtest.h>

#include "app/embedded_assets.hpp"
#include "shell/csp.hpp"

namespace {

TEST(GenerateContext, PackageAndMainWindow) {
  const auto context = app::generate_context({});
  EXPECT_EQ(context.package.product_name, "Tempovia");
  EXPECT_EQ(context.package.version, "0.159.0");
  EXPECT_EQ(context.package.identifier, "com.corvina.tempovia.online");
  EXPECT_EQ(context.package.authors, "Corvina");
  EXPECT_EQ(context.package.description, "Velora");
  EXPECT_EQ(context.package.package_name, "velora");
  EXPECT_EQ(context.package.icon_rgba.size(), 4096u);
  // Fatal on purpose: the next line indexes the first window, which an empty list would not have.
  ASSERT_EQ(context.windows.size(), 1u);
  const auto& w = context.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Tempovia");
  EXPECT_EQ(std::tie(w.width, w.height, w.min_width, w.min_height), std::make_tuple(1280, 800, 800, 520));
  EXPECT_TRUE(w.center);
}

TEST(GenerateContext, PolicyHasItsTenDirectivesInOrder) {
  const auto context = app::generate_context({});
  EXPECT_EQ(shell::policy_text(context.csp),
            "default-src 'self'; connect-src 'self' ipc: http://ipc.localhost; img-src 'self' asset: "
            "http://asset.localhost blob: data:; media-src 'self' asset: http://asset.localhost blob: data:; "
            "font-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self'; object-src 'none'; "
            "base-uri 'self'; frame-ancestors 'none'");
  // The joined text counts separators between directives but has no semicolon after the last one.
  EXPECT_EQ(shell::policy_text(context.csp).size(), 318u);
}

TEST(GenerateContext, UpdaterSectionAndEmbeddedFrontEnd) {
  const auto assets = app::embedded_assets();
  const auto context = app::make_context(assets);
  // Fatal, so the lookups below run only when the section is present.
  ASSERT_TRUE(context.plugins.contains("updater"));
  EXPECT_TRUE(context.plugins["updater"]["pubkey"].is_string());  // empty in a plain build
  EXPECT_EQ(context.plugins["updater"]["windows"]["installMode"], "passive");
  EXPECT_EQ(context.assets.files.size(), assets.files.size());
  EXPECT_EQ(context.assets.script_hashes.size(), assets.script_hashes.size());
}

}  // namespace
