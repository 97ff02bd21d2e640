/*
 * Checks which URIs belong to the app's own origin and how a request URI is turned into a path.
 */
#include "shell/app_uri.hpp"

#include <gtest/gtest.h>

namespace {

TEST(AppUri, OnlyTheAppOriginIsTheApp) {
  struct Case {
    const char* uri;
    bool app;
  };
  // Scheme and whole host must match; a host that merely begins with "localhost" is refused.
  const Case cases[] = {
      {"tempovia://localhost/", true},      {"tempovia://localhost", true},
      {"tempovia://localhost/a?b#c", true}, {"tempovia://localhost.evil.example/", false},
      {"tempovia://other/", false},         {"https://localhost/", false},
      {"file:///etc/passwd", false},        {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::is_app_uri(c.uri), c.app) << c.uri;
}

TEST(AppUri, RequestPathStripsAndDecodes) {
  struct Case {
    const char* uri;
    const char* path;
  };
  // The path ends at the first ? or #, and a missing one becomes "/". Escapes are decoded, but
  // incomplete ones such as "%4" stay as written.
  const Case cases[] = {
      {"tempovia://localhost/a/b.js", "/a/b.js"},
      {"tempovia://localhost/a?x=%20", "/a"},
      {"tempovia://localhost/a#frag", "/a"},
      {"tempovia://localhost", "/"},
      {"tempovia://localhost?q", "/"},
      {"tempovia://localhost/%41%42c", "/ABc"},
      {"tempovia://localhost/50%", "/50%"},
      {"tempovia://localhost/%4", "/%4"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::request_path(c.uri), c.path) << c.uri;
}

}  // namespace
