/*
 * Table tests of how a server address and a slug become the update URL. The address is trimmed,
 * stripped of trailing slashes, checked for its scheme and joined with a path in which three
 * placeholders stay unfilled. The slug is checked after the scheme, and a URL that the parser
 * rejects is reported with the parser's text.
 */
#include "app_update/update_endpoint.hpp"

#include <gtest/gtest.h>

namespace {

constexpr const char* kTail = "/api/software/updates/tempovia/{{target}}/{{arch}}/{{current_version}}";
constexpr const char* kSchemeError = "更新服务器地址必须是 http 或 https";
constexpr const char* kSlugError = "软件标识无效";

TEST(BuildUpdateEndpoint, NormalisesTheAddressAndKeepsPlaceholders) {
  struct Case {
    const char* server;
    std::string expected;
  };
  // White space goes first, including U+3000 and U+00A0, then the trailing slashes: in the third
  // row the slash would survive if the order were reversed. The path `/base` is kept.
  const Case cases[] = {
      {"https://updates.example.com", std::string("https://updates.example.com") + kTail},
      {" https://updates.example.com//", std::string("https://updates.example.com") + kTail},
      {"\t\u3000https://updates.example.com/\u00a0\n", std::string("https://updates.example.com") + kTail},
      {"https://example.com/base/", std::string("https://example.com/base") + kTail},
      {"http://127.0.0.1:8080", std::string("http://127.0.0.1:8080") + kTail},
  };
  for (const auto& c : cases) {
    auto endpoint = app_update::build_update_endpoint(c.server, "tempovia");
    ASSERT_TRUE(endpoint) << c.server << ": " << endpoint.error();
    EXPECT_EQ(*endpoint, c.expected) << c.server;
  }
}

TEST(BuildUpdateEndpoint, RefusesBadAddressesAndIds) {
  struct Case {
    const char* server;
    const char* slug;
    std::string error;
  };
  // The scheme is matched in lower case only, so `HTTPS` is refused. Blank and slash-only
  // addresses get the same error as an unknown scheme.
  const Case cases[] = {
      {"HTTPS://updates.example.com", "tempovia", kSchemeError},
      {"Http://updates.example.com", "tempovia", kSchemeError},
      {"ftp://updates.example.com", "tempovia", kSchemeError},
      {"", "tempovia", kSchemeError},
      {"   ", "tempovia", kSchemeError},
      {"///", "tempovia", kSchemeError},
      {"updates.example.com", "tempovia", kSchemeError},
      {"ftp://x", "Bad_Slug", kSchemeError},  // the address is checked first
      {"https://example.com", "Tempovia", kSlugError},
      {"https://example.com", "tempo_via", kSlugError},
      {"https://example.com", " tempovia", kSlugError},
      {"https://example.com", "tempoviä", kSlugError},
      {"https://example.com", "", kSlugError},
  };
  for (const auto& c : cases) {
    auto endpoint = app_update::build_update_endpoint(c.server, c.slug);
    ASSERT_FALSE(endpoint) << c.server << " / " << c.slug;
    EXPECT_EQ(endpoint.error(), c.error) << c.server << " / " << c.slug;
  }
}

TEST(BuildUpdateEndpoint, AcceptsIdsOfLowerCaseLettersDigitsAndHyphens) {
  for (const char* slug : {"tempovia", "abc", "a-1", "0", "-"}) {
    EXPECT_TRUE(app_update::build_update_endpoint("https://example.com", slug)) << slug;
  }
}

TEST(BuildUpdateEndpoint, ReportsTheParsersTextForAnInvalidUrl) {
  // Port 99999 is above 65535, the second has no host and the third has a space in it. All begin
  // with an accepted scheme, so it is the parser that refuses.
  for (const char* server : {"https://example.com:99999", "http://:80", "https://exa mple.com"}) {
    auto endpoint = app_update::build_update_endpoint(server, "tempovia");
    ASSERT_FALSE(endpoint) << server;
    EXPECT_TRUE(endpoint.error().starts_with("更新地址无效：")) << endpoint.error();
    // Something must follow the prefix; the parser's wording is left open.
    EXPECT_GT(endpoint.error().size(), std::string("更新地址无效：").size()) << server;
  }
}

}  // namespace
