/*
 * Checks how the updater reads a Content-Length, words a status and fetches over HTTP with curl.
 * The client tests script raw responses on a loopback server, run a GET against it and record what
 * the head and chunk callbacks receive. Real pauses and hangs in the server's routes drive the
 * chunk and timeout checks, so the millisecond values in a route and in its request belong
 * together.
 */
#include "app_update/http_client.hpp"

#include <gtest/gtest.h>

#include "app_update/curl_http_client.hpp"
#include "support/loopback_server.hpp"
#include "support/temp_dir.hpp"

namespace {

using app_update::parse_content_length;

TEST(ParseContentLength, ReadsAnUnsignedDecimalOrNothing) {
  struct Case {
    std::optional<std::string> header;
    std::optional<std::uint64_t> expected;
  };
  // One leading plus is accepted, but a sign alone or an empty text gives nothing rather than 0.
  // The largest 64-bit value passes and the next one must be refused, not wrap round to 0. The
  // full-width 8 is a digit in Unicode but not in ASCII.
  const Case cases[] = {
      {"8", 8},
      {"+8", 8},
      {"0", 0},
      {"18446744073709551615", UINT64_MAX},
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-8", std::nullopt},
      {"8x", std::nullopt},
      {"++8", std::nullopt},
      {"8 8", std::nullopt},
      {"\t8", std::nullopt},  // a tab is allowed as a character, but is no digit
      {"８", std::nullopt},
      {"18446744073709551616", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_content_length(c.header), c.expected) << c.header.value_or("<missing>");
  }
}

TEST(StatusText, UsesTheStandardReasonElseTheServers) {
  // The server's "Nope" loses to the standard reason. 599 has no standard reason, so the server's
  // text is used, and without one the number stands alone with no trailing space.
  EXPECT_EQ(app_update::status_text({404, "Nope", std::nullopt}), "404 Not Found");
  EXPECT_EQ(app_update::status_text({500, "", std::nullopt}), "500 Internal Server Error");
  EXPECT_EQ(app_update::status_text({599, "Odd", std::nullopt}), "599 Odd");
  EXPECT_EQ(app_update::status_text({599, "", std::nullopt}), "599");
}

class CurlHttpClientTest : public testing::Test {
 protected:
  // What one request left behind. The head keeps its defaults if its callback never ran, and
  // chunks holds the size of each delivery, not its bytes.
  struct Outcome {
    shell::Result<void> result;
    app_update::HttpResponseHead head;
    std::vector<std::size_t> chunks;
  };
  // A limit that a test leaves out goes to the client as zero. The slow body below runs for about
  // 1.5 s with a zero total limit and has to succeed.
  Outcome get(const std::string& path, std::chrono::milliseconds total = {},
              std::chrono::milliseconds stall = {}) {
    app_update::HttpRequest request;
    request.url = server.url(path);
    request.headers = {{"Accept", "application/x-test"}};
    request.total_timeout = total;
    request.stall_timeout = stall;
    Outcome out;
    out.result = client.get(
        request,
        [&](const app_update::HttpResponseHead& head) -> shell::Result<void> {
          out.head = head;
          return {};
        },
        [&](std::span<const std::uint8_t> chunk) -> shell::Result<void> {
          out.chunks.push_back(chunk.size());
          return {};
        });
    return out;
  }
  test_support::LoopbackServer server;
  app_update::CurlHttpClient client;
};

TEST_F(CurlHttpClientTest, DeliversHeadAndChunksAsTheyArrive) {
  server.route("/split", [](auto& c) {
    c.send("HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\nabc");
    // The pause keeps the two sends apart, so a client that collected the body first would show
    // one chunk of 8 instead of 3 and 5.
    c.pause(std::chrono::milliseconds(200));
    c.send("defgh");
  });
  auto out = get("/split");
  ASSERT_TRUE(out.result) << out.result.error();
  EXPECT_EQ(out.head.status, 200);
  EXPECT_EQ(out.head.content_length, "8");
  EXPECT_EQ(out.chunks, (std::vector<std::size_t>{3, 5}));
  const auto request = server.last_request("/split");
  EXPECT_NE(std::find(request.begin(), request.end(), "Accept: application/x-test"), request.end());
}

#ifdef TEMPOVIA_TEST_CA_OPTION
// A redirect may lead to https only: an update that went on over plain http
// could be read and changed on the way.
TEST(CurlHttpClientRedirects, FollowOnlyToHttpsAndReportTheFinalResponse) {
  // Declared first and so removed last, after the servers and the client that were given the
  // certificate made in it.
  test_support::TempDir dir;
  const test_support::TlsFiles tls = test_support::make_self_signed_certificate(dir.path());
  test_support::LoopbackServer secure(tls);
  test_support::LoopbackServer plain;
  // Both servers can answer /target, so a refused redirect cannot be mistaken for a missing page.
  for (auto* server : {&secure, &plain}) {
    server->route("/target", test_support::LoopbackServer::respond(200, "OK", "new"));
  }
  struct Case {
    const char* name;
    test_support::LoopbackServer* from;
    test_support::LoopbackServer* to;
    bool follows;
  };
  // The scheme of the destination alone decides: plain http may lead to https, while even http to
  // http is refused.
  const Case cases[] = {
      {"https-to-https", &secure, &secure, true},
      {"http-to-https", &plain, &secure, true},
      {"https-to-http", &secure, &plain, false},
      {"http-to-http", &plain, &plain, false},
  };
  // The client is handed the self-signed certificate, which no system store would vouch for.
  app_update::CurlHttpClient client(tls.certificate.string());
  for (const auto& c : cases) {
    // A path per case keeps the request counts apart, as each server is the starting point of two
    // cases.
    const std::string moved = std::string("/moved-") + c.name;
    // The redirect carries a body of its own, "old", as long as "new". If it were passed on, a
    // followed redirect would show chunks {3, 3} and a refused one {3}, instead of {3} and none.
    c.from->route(moved, [&c](auto& connection) {
      connection.send("HTTP/1.1 302 Found\r\nLocation: " + c.to->url("/target") +
                      "\r\nContent-Length: 3\r\nConnection: close\r\n\r\nold");
    });
    app_update::HttpRequest request;
    request.url = c.from->url(moved);
    app_update::HttpResponseHead head;
    std::vector<std::size_t> chunks;
    const auto result = client.get(
        request,
        [&](const app_update::HttpResponseHead& h) -> shell::Result<void> {
          head = h;
          return {};
        },
        [&](std::span<const std::uint8_t> chunk) -> shell::Result<void> {
          chunks.push_back(chunk.size());
          return {};
        });
    EXPECT_EQ(c.from->requests(moved), 1) << c.name;
    if (c.follows) {
      ASSERT_TRUE(result) << c.name << ": " << result.error();
      EXPECT_EQ(head.status, 200) << c.name;
      EXPECT_EQ(head.content_length, "3") << c.name;
      EXPECT_EQ(chunks, (std::vector<std::size_t>{3})) << c.name;
    } else {
      EXPECT_FALSE(result) << c.name;
      EXPECT_TRUE(chunks.empty()) << c.name;
    }
  }
  // The two followed cases account for both requests. Zero on the plain server shows that a
  // refused redirect is stopped before its target is fetched, not after.
  EXPECT_EQ(secure.requests("/target"), 2);
  EXPECT_EQ(plain.requests("/target"), 0);
}
#endif

TEST_F(CurlHttpClientTest, EndsAStalledBodyButNotASlowOne) {
  server.route("/stall", [](auto& c) {
    c.send("HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\nabc");
    c.hang();
  });
  // The total limit stays zero, so it is the stall limit that has to end this transfer, after 3 of
  // the 8 promised bytes.
  auto stalled = get("/stall", {}, std::chrono::milliseconds(300));
  ASSERT_FALSE(stalled.result);
  EXPECT_NE(stalled.result.error().find("stalled"), std::string::npos) << stalled.result.error();

  // Bytes keep coming, each within the stall limit, for longer than it.
  server.route("/slow", [](auto& c) {
    c.send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\n");
    for (int i = 0; i < 6; ++i) {
      c.pause(std::chrono::milliseconds(250));
      c.send("x");
    }
  });
  // Six gaps of 250 ms make about 1.5 s, past the 1000 ms limit, yet each gap is a quarter of it.
  // A limit counted from the start of the transfer would fail here.
  auto slow = get("/slow", {}, std::chrono::milliseconds(1000));
  EXPECT_TRUE(slow.result) << slow.result.error();
}

TEST_F(CurlHttpClientTest, AppliesTheTotalTimeLimit) {
  // Not even a status line is sent, so the total limit has to cover the wait for the head as well.
  server.route("/hang", [](auto& c) { c.hang(); });
  auto out = get("/hang", std::chrono::milliseconds(300));
  ASSERT_FALSE(out.result);
  EXPECT_NE(out.result.error().find("timed out"), std::string::npos) << out.result.error();
}

TEST_F(CurlHttpClientTest, ReportsADroppedConnection) {
  // The route returns after 3 of 8 bytes. Those 3 still reach the chunk callback before the error
  // is known, so a receiver must not take the data as complete until get() succeeds.
  server.route("/dropped", [](auto& c) { c.send("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nabc"); });
  auto out = get("/dropped");
  ASSERT_FALSE(out.result);
  EXPECT_EQ(out.chunks, (std::vector<std::size_t>{3}));
}

}  // namespace
