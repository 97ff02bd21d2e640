/*
 * Drives the update check against a loopback HTTP service and watches three outlets: the returned
 * answer, the shared pending state and the update log. The fixture registers an updater at version
 * 1.0.0; a test then routes a canned reply for a slug and calls check(), which hands the server's
 * address and that slug to the real function. A newer version yields JSON and a pending update,
 * nothing newer yields JSON null, and a failure yields an error plus a log line. The last test
 * leaves the updater out.
 */
#include "app_update/update_check.hpp"

#include <gtest/gtest.h>

#include "app_update/update_harness.hpp"

namespace {

using test_support::LoopbackServer;

class UpdateCheckTest : public testing::Test {
 protected:
  void SetUp() override { h.register_updater(); }
  // Stderr is captured and dropped because failures are echoed there as well as logged. An absent
  // timeout is passed on as it is, so the default applies.
  shell::Result<shell::json> check(const std::string& slug, std::optional<std::uint64_t> timeout = {}) {
    testing::internal::CaptureStderr();
    auto result = app_update::app_update_check(h.app, *h.pending, h.server.url(""), slug, timeout);
    testing::internal::GetCapturedStderr();
    return result;
  }
  // notes_json is spliced in as raw JSON: the default brings its own quotes, while `null` gives a
  // JSON null instead of a text.
  static std::string manifest(const std::string& version, const char* notes_json = R"("新功能")") {
    return R"({"version":")" + version + R"(","notes":)" + notes_json +
           R"(,"pub_date":"2024-05-01T08:00:00Z","url":"http://127.0.0.1:1/p.tar.gz","signature":"c2ln"})";
  }
  // The path is the update endpoint with its placeholders filled in. Its last part repeats the
  // version that register_updater() configures, so a different configured version would get a 404
  // here.
  void route(const std::string& slug, LoopbackServer::Handler handler) {
    h.server.route("/api/software/updates/" + slug + "/linux/x86_64/1.0.0", std::move(handler));
  }
  test_support::UpdateHarness h;
};

TEST(CheckTimeLimit, DefaultsAndClamps) {
  struct Case {
    std::optional<std::uint64_t> given;
    long long expected;
  };
  // Limits below 1,000 ms are raised and those above 30,000 lowered; 999 and 1001 probe the lower
  // edge. UINT64_MAX would become negative in a signed count, so it shows that the clamp comes
  // before the conversion.
  const Case cases[] = {{std::nullopt, 5000}, {0, 1000},      {999, 1000},    {1000, 1000},
                        {1001, 1001},         {30000, 30000}, {45000, 30000}, {UINT64_MAX, 30000}};
  for (const auto& c : cases) {
    EXPECT_EQ(app_update::check_time_limit(c.given).count(), c.expected)
        << (c.given ? std::to_string(*c.given) : "none");
  }
}

TEST_F(UpdateCheckTest, FindsANewerBuildAndKeepsItPending) {
  route("ok", LoopbackServer::respond(200, "OK", manifest("2.0.0")));
  auto answer = check("ok");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->dump(), R"({"version":"2.0.0","currentVersion":"1.0.0","notes":"新功能"})");
  ASSERT_TRUE(h.pending->update);
  EXPECT_EQ(h.pending->update->download_url, "http://127.0.0.1:1/p.tar.gz");
  // check() passed no timeout, so the default of 5,000 ms is stored with the update.
  EXPECT_EQ(h.pending->update->time_limit.count(), 5000);
  EXPECT_EQ(h.update_log(), "");

  // The placeholders were filled and the request names the updater.
  const auto request = h.server.last_request("/api/software/updates/ok/linux/x86_64/1.0.0");
  ASSERT_FALSE(request.empty());
  EXPECT_NE(std::find(request.begin(), request.end(), "User-Agent: tempovia-updater/1.0.0"), request.end());
}

TEST_F(UpdateCheckTest, AnswersNullWhenNothingIsNewer) {
  route("none", LoopbackServer::respond(204, "No Content", ""));
  route("same", LoopbackServer::respond(200, "OK", manifest("1.0.0")));
  route("older", LoopbackServer::respond(200, "OK", manifest("0.9.0")));
  route("prerelease", LoopbackServer::respond(200, "OK", manifest("1.0.0-rc.1")));
  route("build", LoopbackServer::respond(200, "OK", manifest("1.0.0+2")));
  // A version has to be strictly higher to count. 1.0.0-rc.1 ranks below the running 1.0.0, and
  // 1.0.0+2 ranks equal because build metadata is ignored.
  for (const char* slug : {"none", "same", "older", "prerelease", "build"}) {
    auto answer = check(slug);
    ASSERT_TRUE(answer) << slug << ": " << answer.error();
    EXPECT_TRUE(answer->is_null()) << slug;
  }
  EXPECT_FALSE(h.pending->update);
  EXPECT_EQ(h.update_log(), "");
}

TEST_F(UpdateCheckTest, ManifestWithoutNotesAnswersNullNotes) {
  route("nonotes", LoopbackServer::respond(
                       200, "OK", R"({"version":"1.1.0","url":"https://example.com/p","signature":"c2ln"})"));
  route("nullnotes", LoopbackServer::respond(200, "OK", manifest("1.1.0", "null")));
  for (const char* slug : {"nonotes", "nullnotes"}) {
    auto answer = check(slug);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->dump(), R"({"version":"1.1.0","currentVersion":"1.0.0","notes":null})");
  }
}

TEST_F(UpdateCheckTest, FailuresAreLoggedWithThePrefixAndAnsweredWithout) {
  route("fail", LoopbackServer::respond(500, "Internal Server Error", "oops", "text/plain"));
  route("badjson", LoopbackServer::respond(200, "OK", "{not json"));
  route("badversion", LoopbackServer::respond(200, "OK", manifest("2.0")));
  route("hang", [](auto& c) { c.hang(); });
  struct Case {
    const char* slug;
    std::string error_part;
  };
  const Case cases[] = {
      {"fail", "Update check failed with status: 500 Internal Server Error"},
      {"badjson", "update manifest is not a JSON object"},
      {"badversion", "is not a semantic version"},
      {"hang", "timed out"},
      {"missing", "Update check failed with status: 404 Not Found"},
  };
  for (const auto& c : cases) {
    // The log grows from case to case, so its earlier content is cut off and the comparison sees
    // just what this one added.
    const std::string before = h.update_log();
    auto answer = check(c.slug, 0);  // 0 is raised to 1,000 ms, which the hanging service runs into
    ASSERT_FALSE(answer) << c.slug;
    EXPECT_NE(answer.error().find(c.error_part), std::string::npos) << c.slug << ": " << answer.error();
    EXPECT_FALSE(answer.error().starts_with("检查失败")) << answer.error();
    const std::string added = h.update_log().substr(before.size());
    EXPECT_TRUE(added.ends_with(" 检查失败：" + answer.error() + "\n")) << added;
  }
  EXPECT_FALSE(h.pending->update);
}

TEST_F(UpdateCheckTest, UnreachableServiceIsLogged) {
  testing::internal::CaptureStderr();
  // Called directly, since check() would throw away the stderr text compared below.
  auto answer = app_update::app_update_check(h.app, *h.pending, "http://127.0.0.1:1", "tempovia", 1000);
  const std::string echoed = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(answer);
  EXPECT_EQ(echoed, "自动更新：检查失败：" + answer.error() + "\n");
  EXPECT_TRUE(h.update_log().ends_with(" 检查失败：" + answer.error() + "\n"));
}

TEST_F(UpdateCheckTest, InvalidEndpointIsLoggedAndAnswered) {
  auto answer = check("Bad_Slug");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "软件标识无效");
  EXPECT_TRUE(h.update_log().ends_with(" 检查失败：软件标识无效\n")) << h.update_log();
}

TEST_F(UpdateCheckTest, LaterFindReplacesThePendingUpdateAndAFailedOrEmptyCheckKeepsIt) {
  route("first", LoopbackServer::respond(200, "OK", manifest("2.0.0")));
  route("second", LoopbackServer::respond(200, "OK", manifest("2.1.0")));
  route("none", LoopbackServer::respond(204, "No Content", ""));
  route("fail", LoopbackServer::respond(500, "Internal Server Error", ""));
  // The order matters: two finds, where the later wins, then an empty and a failed check that must
  // leave 2.1.0 in place.
  ASSERT_TRUE(check("first"));
  ASSERT_TRUE(check("second"));
  EXPECT_EQ(h.pending->update->version, "2.1.0");
  ASSERT_TRUE(check("none"));
  ASSERT_FALSE(check("fail"));
  ASSERT_TRUE(h.pending->update);
  EXPECT_EQ(h.pending->update->version, "2.1.0");
}

TEST(UpdateCheckWithoutKey, RefusesBeforeLookingAtTheArguments) {
  test_support::UpdateHarness h;  // no updater registered
  testing::internal::CaptureStderr();
  // Both arguments are invalid, so the missing-key error shows which check comes first.
  auto answer = app_update::app_update_check(h.app, *h.pending, "ftp://bad", "Bad_Slug", std::nullopt);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "本构建未启用自动更新");
  EXPECT_EQ(h.update_log(), "");
}

}  // namespace
