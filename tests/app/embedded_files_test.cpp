// Every file of the front end's build output is served byte-exact, with its
// content type, and only HTML carries the policy header.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/context.hpp"
#include "app/embedded_assets.hpp"
#include "shell/content_type.hpp"
#include "shell/csp.hpp"
#include "shell/serve.hpp"

namespace fs = std::filesystem;

namespace {

// Built from the source folder fixed at compile time, so the test finds the build output whatever
// the working directory is.
const fs::path kDist = fs::path(TEMPOVIA_SOURCE_DIR) / "web" / "dist";

// Binary mode keeps line endings untouched for the byte comparison. A file that cannot be opened
// yields an empty string rather than an error.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Builds a script hash as a policy source expression: the SHA-256 digest of the bytes in Base64,
// wrapped in 'sha256-…' with the single quotes included.
std::string csp_hash(const std::string& data) {
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(data.data()), static_cast<gssize>(data.size()));
  guint8 digest[32];
  // Goes in as the buffer's capacity and comes back as the number of bytes written, which the
  // encoder then uses.
  gsize len = sizeof digest;
  g_checksum_get_digest(sum, digest, &len);
  g_checksum_free(sum);
  gchar* b64 = g_base64_encode(digest, len);
  std::string out = "'sha256-" + std::string(b64) + "'";
  g_free(b64);
  return out;
}

// Compares in both directions: each file on disk must be served, and the final counts must agree,
// so an embedded file that is no longer in the build output also fails.
TEST(EmbeddedFiles, EveryBuiltFileIsServedExactly) {
  if (!fs::is_directory(kDist)) GTEST_SKIP() << "no front-end build in web/dist";
  const auto context = app::generate_context(app::embedded_assets());
  std::vector<std::string> expected_hashes;
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kDist)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // Turns a disk path into a request path with forward slashes: web/dist/assets/a.js becomes
    // /assets/a.js.
    const std::string path = "/" + fs::relative(entry.path(), kDist).generic_string();
    auto served = shell::serve_app_request(context, "tempovia://localhost" + path);
    ASSERT_TRUE(served.has_value()) << path;
    EXPECT_EQ(served->path, path);
    const std::string raw = read_file(entry.path());
    EXPECT_EQ(served->body.size(), raw.size()) << path;
    // A plain boolean check keeps a mismatch from printing two whole files into the log.
    EXPECT_TRUE(served->body == raw) << path;
    EXPECT_EQ(served->content_type, shell::content_type_for(path));
    EXPECT_EQ(served->policy.has_value(), served->content_type.starts_with("text/html")) << path;
    if (served->content_type.starts_with("text/javascript")) expected_hashes.push_back(csp_hash(raw));
  }
  EXPECT_EQ(context.assets.files.size(), files);
  // Directory iteration has no specified order, so both lists are sorted before comparing.
  // Duplicates stay in, so two identical scripts must give two hashes.
  std::sort(expected_hashes.begin(), expected_hashes.end());
  std::vector<std::string> embedded(context.assets.script_hashes.begin(), context.assets.script_hashes.end());
  std::sort(embedded.begin(), embedded.end());
  EXPECT_EQ(embedded, expected_hashes);
}

TEST(EmbeddedFiles, EntryPageCarriesThePolicyWithEveryScriptHash) {
  const auto context = app::generate_context(app::embedded_assets());
  if (!context.assets.find("/index.html")) GTEST_SKIP() << "no front end embedded";
  // This path names no built file, yet it is answered with the entry page, which lets the front
  // end handle its own routes.
  auto served = shell::serve_app_request(context, "tempovia://localhost/sports-scene-preview");
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->path, "/index.html");
  ASSERT_TRUE(served->policy.has_value());
  const std::string& policy = *served->policy;
  // The directives keep their configured order; hashes join script-src only.
  size_t at = 0;
  // Each search starts at the previous match, so a directive out of order is not found and fails.
  for (const char* name : {"default-src ", "connect-src ", "img-src ", "media-src ", "font-src ",
                           "style-src ", "script-src ", "object-src ", "base-uri ", "frame-ancestors "}) {
    const size_t found = policy.find(name, at);
    ASSERT_NE(found, std::string::npos) << name;
    at = found;
  }
  const size_t script = policy.find("script-src 'self'");
  // The next semicolon closes script-src; a hash must lie between the two positions to belong to
  // that directive.
  const size_t end = policy.find(';', script);
  for (auto hash : context.assets.script_hashes) {
    const size_t found = policy.find(hash);
    EXPECT_TRUE(found > script && found < end) << hash;
  }
  EXPECT_EQ(policy.find("nonce"), std::string::npos);
  EXPECT_NE(policy.find("style-src 'self' 'unsafe-inline';"), std::string::npos);
}

}  // namespace
