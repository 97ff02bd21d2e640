/*
 * Checks how the content security policy is written out, both as plain policy text and as the
 * header for one HTML page. Each test builds a small Context with fixed directives, and the header
 * tests compare what the hashes add to it.
 */
#include "shell/csp.hpp"

#include <gtest/gtest.h>

namespace {

// Three directives are enough to show that script-src changes while its neighbours on both sides
// stay as they are.
shell::Context small_context(std::span<const std::string_view> hashes,
                             std::span<const shell::PageHashes> pages) {
  shell::Context context;
  context.csp = {
      {"default-src", {"'self'"}}, {"script-src", {"'self'"}}, {"style-src", {"'self'", "'unsafe-inline'"}}};
  context.assets.script_hashes = hashes;
  context.assets.page_hashes = pages;
  return context;
}

TEST(Csp, PolicyTextJoinsDirectivesInOrder) {
  const auto context = small_context({}, {});
  EXPECT_EQ(shell::policy_text(context.csp),
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'");
}

TEST(Csp, HtmlHeaderAddsScriptAndPageHashesOnlyToScriptSrc) {
  static constexpr std::string_view kHashes[] = {"'sha256-A'", "'sha256-B'"};
  static constexpr std::string_view kInline[] = {"'sha256-I'"};
  // Script hashes apply to both pages, inline hashes to their own page: 'sha256-I' must show up
  // for /other.html and not for /index.html.
  const shell::PageHashes pages[] = {{"/index.html", {}}, {"/other.html", kInline}};
  const auto context = small_context(kHashes, pages);
  EXPECT_EQ(shell::html_policy_header(context, "/index.html"),
            "default-src 'self'; script-src 'self' 'sha256-A' 'sha256-B'; style-src 'self' 'unsafe-inline'");
  EXPECT_EQ(shell::html_policy_header(context, "/other.html"),
            "default-src 'self'; script-src 'self' 'sha256-A' 'sha256-B' 'sha256-I'; style-src 'self' "
            "'unsafe-inline'");
}

TEST(Csp, NoNonceEverReachesTheHeader) {
  // A nonce in style-src would make the browser ignore 'unsafe-inline'.
  const auto context = small_context({}, {});
  EXPECT_EQ(shell::html_policy_header(context, "/index.html").find("nonce"), std::string::npos);
}

}  // namespace
