/*
 * Checks how a request path finds an embedded file and how that file's content is unpacked. The
 * fixture holds a small site. URIs pass through request_path first, as decoding and the cutting of
 * queries happen there, and resolve_asset then works on a plain path.
 */
#include "shell/assets.hpp"

#include <gtest/gtest.h>

#include "shell/app_uri.hpp"
#include "shell/brotli_fixture.hpp"

namespace {

// Files sorted by path, as the build writes them.
const test_support::AssetFixture kSite({
    {"/assets/app.js", "text/javascript; charset=utf-8", "console.log(1)"},
    {"/d/index.html", "text/html; charset=utf-8", "<p>d</p>"},
    {"/empty.txt", "text/plain; charset=utf-8", ""},
    {"/index.html", "text/html; charset=utf-8", "<p>entry</p>"},
    {"/x.html", "text/html; charset=utf-8", "<p>x</p>"},
    {"/\xe8\xaf\xb4\xe6\x98\x8e file.txt", "text/plain; charset=utf-8", "notes"},
});

// The exact path is tried first, then the path with ".html", then with "/index.html", and last the
// entry page. So "/x" gives "/x.html", while "/assets/missing.js" matches none of the first three
// and gets "/index.html" instead of an error.
TEST(ResolveAsset, FallsBackInOrder) {
  struct Case {
    const char* uri;
    const char* served;
  };
  const Case cases[] = {
      {"tempovia://localhost/assets/app.js", "/assets/app.js"},  // existing file
      {"tempovia://localhost/x", "/x.html"},                     // path + ".html"
      {"tempovia://localhost/d", "/d/index.html"},               // path + "/index.html"
      {"tempovia://localhost/d/", "/d/index.html"},
      {"tempovia://localhost/", "/index.html"},  // the root
      {"tempovia://localhost", "/index.html"},
      {"tempovia://localhost/sports-scene-preview", "/index.html"},  // unknown: entry page
      {"tempovia://localhost/assets/missing.js", "/index.html"},
      {"tempovia://localhost/assets/app.js?v=3#top", "/assets/app.js"},  // query and fragment
      {"tempovia://localhost/x?next=/d", "/x.html"},
      {"tempovia://localhost/%E8%AF%B4%E6%98%8E%20file.txt",
       "/\xe8\xaf\xb4\xe6\x98\x8e file.txt"},  // decoded
      {"tempovia://localhost/assets%2Fapp.js", "/assets/app.js"},
      {"tempovia://localhost/%zz", "/index.html"},  // bad escape stays literal
  };
  const auto set = kSite.set();
  for (const auto& c : cases) {
    const auto* file = shell::resolve_asset(set, shell::request_path(c.uri));
    // Stops here on null, as the next line reads through the pointer.
    ASSERT_NE(file, nullptr) << c.uri;
    EXPECT_EQ(file->path, c.served) << c.uri;
  }
}

TEST(ResolveAsset, NothingWithoutAnEntryPage) {
  const test_support::AssetFixture bare({{"/a.js", "text/javascript; charset=utf-8", "1"}});
  // With no "/index.html" the last fallback fails too and the result is null; an exact match still
  // works.
  EXPECT_EQ(shell::resolve_asset(bare.set(), "/missing"), nullptr);
  EXPECT_NE(shell::resolve_asset(bare.set(), "/a.js"), nullptr);
}

TEST(ReadAsset, DecompressesEveryFileExactly) {
  const auto set = kSite.set();
  // The empty file matters: its body must be an empty value, not an error.
  const std::pair<const char*, const char*> expected[] = {
      {"/assets/app.js", "console.log(1)"}, {"/empty.txt", ""}, {"/x.html", "<p>x</p>"}};
  for (const auto& [path, content] : expected) {
    const auto* file = set.find(path);
    ASSERT_NE(file, nullptr) << path;
    auto body = shell::read_asset(set, *file);
    ASSERT_TRUE(body.has_value()) << path;
    EXPECT_EQ(*body, content) << path;
  }
}

TEST(ReadAsset, DamagedBytesAreAnErrorNotGarbage) {
  const auto set = kSite.set();
  // A copy, so the set itself keeps the true size.
  shell::EmbeddedFile wrong = *set.find("/x.html");
  // The content "<p>x</p>" has 8 bytes, but the entry now claims 13; the mismatch must be
  // reported.
  wrong.raw_size += 5;
  EXPECT_FALSE(shell::read_asset(set, wrong).has_value());
}

}  // namespace
