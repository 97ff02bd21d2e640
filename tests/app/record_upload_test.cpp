/*
 * Checks how training records are uploaded: which addresses are allowed, what counts as an answer
 * and what as an error, and what reaches the log file and standard error. Most tests go through
 * the fixture's post(), which sends with the fixture's limits and gathers standard error in
 * stderr_text, while the loopback server counts requests and keeps the last body. Any HTTP status
 * is a successful result holding status and body; an error means that the upload was refused
 * beforehand, got no response or was cancelled. The last test drives the command wrapper, whose
 * replies a recorder collects.
 */
#include "app/record_upload.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "app/record_upload_command.hpp"
#include "app_update/curl_http_client.hpp"
#include "support/loopback_server.hpp"
#include "support/reply_recorder.hpp"
#include "support/temp_dir.hpp"

namespace {
using shell::json;

constexpr char kToken[] = "secret-upload-token-7f3a";
constexpr char kPath[] = "/api/records/upload";

// Trailing spaces leave the JSON valid, so padding grows the body by exactly that many bytes
// without changing its meaning.
std::string request_body(std::size_t padding = 0) {
  return json{{"consent", true}, {"accessToken", kToken}, {"package", {{"records", json::array()}}}}.dump() +
         std::string(padding, ' ');
}

// A file that cannot be opened gives an empty string, so a missing log looks like an empty one.
// Tests that look for the absence of a text must first check that the log is not empty.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CheckedRecordUploadUrl, AllowsHttpsAnywhereAndHttpOnlyToThisComputer) {
  struct Case {
    const char* url;
    const char* error;  // nullptr: allowed
  };
  const Case cases[] = {
      {"https://records.example.com/api/records/upload", nullptr},
      {"HTTPS://records.example.com:8443/base/api/records/upload", nullptr},
      {"http://127.0.0.1:8080/api/records/upload", nullptr},
      {"http://localhost/api/records/upload", nullptr},
      {"http://LOCALHOST:1/api/records/upload", nullptr},
      {"http://[::1]:9/api/records/upload", nullptr},
      {"http://records.example.com/api/records/upload",
       "拒绝用未加密的 http 上传记录：records.example.com 不是本机地址，请改用 https"},
      {"http://127.0.0.2/api/records/upload",
       "拒绝用未加密的 http 上传记录：127.0.0.2 不是本机地址，请改用 https"},
      {"http://localhost.example.com/api/records/upload",
       "拒绝用未加密的 http 上传记录：localhost.example.com 不是本机地址，请改用 https"},
      {"ftp://records.example.com/api/records/upload", "上传地址必须使用 https"},
      {"file:///api/records/upload", "上传地址必须使用 https"},
      {"https://records.example.com/api/records/uploads", "上传地址不是记录上传接口"},
      {"https://records.example.com/api/software/updates", "上传地址不是记录上传接口"},
      {"https://user:pw@records.example.com/api/records/upload", "上传地址无效"},
      {"https://records.example.com/api/records/upload?token=x", "上传地址无效"},
      {"https://records.example.com/api/records/upload#x", "上传地址无效"},
      {"not a url", "上传地址无效"},
      {"", "上传地址无效"},
  };
  for (const auto& c : cases) {
    const auto checked = app::checked_record_upload_url(c.url);
    if (c.error) {
      ASSERT_FALSE(checked) << c.url;
      EXPECT_EQ(checked.error(), c.error) << c.url;
    } else {
      // The message is evaluated only when the expectation fails, so error() is not called on a
      // successful result.
      EXPECT_TRUE(checked) << c.url << ": " << checked.error();
    }
  }
}

// Every case posts through the real libcurl client to a loopback server.
class PostTrainingRecords : public testing::Test {
 protected:
  PostTrainingRecords() { app.log_dir = dir.path() / "logs"; }

  // gtest allows one capture of standard error at a time, so each call opens and closes its own
  // and appends the text. A test that captures by itself must not call post() meanwhile.
  shell::Result<json> post(const std::string& url, const std::string& body = request_body()) {
    testing::internal::CaptureStderr();
    auto answer = app::post_training_records(app, client, url, body, limits);
    stderr_text += testing::internal::GetCapturedStderr();
    return answer;
  }
  std::string log() const { return read_text(app.log_dir / "record-upload.log"); }

  // Members are built in this order and the constructor body runs after them, so dir exists when
  // log_dir is derived from it.
  test_support::TempDir dir;
  shell::AppHandle app;
  app_update::CurlHttpClient client;
  test_support::LoopbackServer server;
  app::RecordUploadLimits limits{std::chrono::milliseconds(5'000), std::chrono::milliseconds(10'000)};
  std::string stderr_text;
};

TEST_F(PostTrainingRecords, SendsTheBodyOnceAsJsonAndAnswersStatusAndBody) {
  server.route(kPath, test_support::LoopbackServer::respond(201, "Created", R"({"accepted":1})"));
  auto answer = post(server.url(kPath));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, (json{{"status", 201}, {"body", R"({"accepted":1})"}}));
  EXPECT_EQ(server.requests(kPath), 1);
  EXPECT_EQ(server.last_body(kPath), request_body());
  const auto head = server.last_request(kPath);
  ASSERT_FALSE(head.empty());
  EXPECT_TRUE(head[0].starts_with("POST /api/records/upload HTTP/1.1")) << head[0];
  EXPECT_NE(std::find(head.begin(), head.end(), "Content-Type: application/json"), head.end());
  // A successful upload leaves no log file at all, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(app.log_dir / "record-upload.log"));
}

TEST_F(PostTrainingRecords, PassesRefusalsThroughAndDoesNotFollowRedirects) {
  struct Case {
    int status;
    const char* reason;
  };
  // Each status, 500 included, must come back as a value: the server did answer, and the caller
  // needs its status and body. Setting the route again replaces the previous reply.
  for (const Case c : {Case{400, "Bad Request"}, Case{401, "Unauthorized"}, Case{403, "Forbidden"},
                       Case{413, "Payload Too Large"}, Case{500, "Internal Server Error"},
                       Case{503, "Service Unavailable"}}) {
    server.route(kPath, test_support::LoopbackServer::respond(c.status, c.reason, "refused"));
    auto answer = post(server.url(kPath));
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, (json{{"status", c.status}, {"body", "refused"}}));
  }
  EXPECT_NE(log().find("服务器答复 503"), std::string::npos) << log();

  // A client that followed a 307 would repeat the POST with its body, handing the access token to
  // the new address. The target is on the same server, so a followed redirect would show in its
  // request count.
  server.route(kPath, [this](auto& c) {
    c.send("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + server.url("/elsewhere/api/records/upload") +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  });
  auto redirected = post(server.url(kPath));
  ASSERT_TRUE(redirected) << redirected.error();
  EXPECT_EQ((*redirected)["status"], 307);
  EXPECT_EQ(server.requests("/elsewhere/api/records/upload"), 0);
}

TEST_F(PostTrainingRecords, FailsWithATextWhenNoResponseArrives) {
  server.route(kPath, [](auto&) {});  // closes without a word
  auto dropped = post(server.url(kPath));
  ASSERT_FALSE(dropped);
  EXPECT_TRUE(dropped.error().starts_with("记录上传失败：")) << dropped.error();

  // Cuts the wait for the hanging reply from 10 seconds to 300 ms. The limit stays in force for
  // the closed port below.
  limits.total_timeout = std::chrono::milliseconds(300);
  server.route(kPath, [](auto& c) { c.hang(); });
  auto slow = post(server.url(kPath));
  ASSERT_FALSE(slow);
  EXPECT_TRUE(slow.error().starts_with("记录上传失败：")) << slow.error();
  EXPECT_NE(slow.error().find("timed out"), std::string::npos) << slow.error();

  // A port nobody listens on: the server above is gone.
  std::string closed_url;
  {
    test_support::LoopbackServer gone;
    closed_url = gone.url(kPath);
  }
  auto refused = post(closed_url);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("记录上传失败：")) << refused.error();
  // All three errors must be in the file together, so each failure is added to the log and does
  // not overwrite the one before.
  for (const auto& error : {dropped.error(), slow.error(), refused.error()}) {
    EXPECT_NE(log().find(error), std::string::npos) << log();
  }
}

TEST_F(PostTrainingRecords, RefusesWithoutSendingAnInsecureAddressOrAnOversizedBody) {
  server.route(kPath, test_support::LoopbackServer::respond(200, "OK", ""));
  auto insecure = post("http://records.example.com/api/records/upload");
  ASSERT_FALSE(insecure);
  EXPECT_EQ(insecure.error(), "拒绝用未加密的 http 上传记录：records.example.com 不是本机地址，请改用 https");
  EXPECT_NE(log().find(insecure.error()), std::string::npos) << log();
  EXPECT_NE(stderr_text.find("记录上传：" + insecure.error()), std::string::npos) << stderr_text;

  // request_body(n) is the bare body plus n spaces, so subtracting the bare size gives exactly the
  // limit of 6291456 bytes. That still passes, and the one extra space below makes 6291457, which
  // is refused.
  const std::string at_limit = request_body(app::kMaxRecordUploadBytes - request_body().size());
  auto largest = post(server.url(kPath), at_limit);
  ASSERT_TRUE(largest) << largest.error();
  EXPECT_EQ(server.last_body(kPath).size(), app::kMaxRecordUploadBytes);

  auto oversized = post(server.url(kPath), at_limit + " ");
  ASSERT_FALSE(oversized);
  EXPECT_EQ(oversized.error(), "记录包过大：6291457 字节，上限 6291456 字节");
  // Of the three calls only the one at the limit reached the server.
  EXPECT_EQ(server.requests(kPath), 1);
}

TEST_F(PostTrainingRecords, IsAbortedWhenTheRuntimeStops) {
  app.runtime = std::make_shared<shell::Runtime>(1);
  // Far longer than the test should take, so it is stop() and not the timeout that ends the
  // upload.
  limits.total_timeout = std::chrono::minutes(2);
  server.route(kPath, [](auto& c) { c.hang(); });
  // Calls the function directly because post() would capture standard error on this thread, while
  // the capture here is held by the test. The lambda borrows the fixture's members, so the future
  // must be finished before they go.
  auto pending = std::async(std::launch::async, [&] {
    return app::post_training_records(app, client, server.url(kPath), request_body(), limits);
  });
  while (server.requests(kPath) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The server has counted the request by now, so stop() meets an upload in flight and not one
  // still to begin.
  testing::internal::CaptureStderr();
  app.runtime->stop();
  auto answer = pending.get();
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "记录上传已取消：程序正在退出");
}

// The token is placed wherever it could leak from: in the request body, in the server's reply and
// in the query of a refused address.
TEST_F(PostTrainingRecords, NeverWritesTheTokenIntoALogLineOrAnErrorText) {
  std::vector<std::string> errors;
  server.route(kPath, test_support::LoopbackServer::respond(500, "Internal Server Error", kToken));
  const std::string urls[] = {
      server.url(kPath),
      "http://records.example.com/api/records/upload",
      "https://records.example.com/api/records/upload?" + std::string(kToken),
      std::string("http://127.0.0.1:1") + kPath,
  };
  for (const auto& url : urls) {
    if (auto answer = post(url); !answer) errors.push_back(answer.error());
  }
  // The padding alone fills the limit, so the JSON in front of it makes the body too large.
  if (auto answer = post(server.url(kPath), request_body(app::kMaxRecordUploadBytes)); !answer) {
    errors.push_back(answer.error());
  }
  // Five posts give four errors: the plain http host, the query, the closed port and the oversized
  // body. The 500 reply is an answer, not an error.
  EXPECT_EQ(errors.size(), 4u);
  // Without this check an empty log would pass the search for the token below.
  ASSERT_FALSE(log().empty());
  EXPECT_EQ(log().find(kToken), std::string::npos) << log();
  EXPECT_EQ(stderr_text.find(kToken), std::string::npos) << stderr_text;
  for (const auto& error : errors) EXPECT_EQ(error.find(kToken), std::string::npos) << error;
}

#ifdef TEMPOVIA_TEST_CA_OPTION
// The order of the members matters: the certificate is written into dir, and the server starts
// with it.
class PostTrainingRecordsOverTls : public testing::Test {
 protected:
  test_support::TempDir dir;
  test_support::TlsFiles tls = test_support::make_self_signed_certificate(dir.path());
  test_support::LoopbackServer server{tls};
  shell::AppHandle app;
};

TEST_F(PostTrainingRecordsOverTls, PostsToATrustedCertificateAndRefusesAnUntrustedOne) {
  server.route(kPath, test_support::LoopbackServer::respond(200, "OK", "{}"));
  // The self-signed certificate serves as its own authority here, so this client accepts the
  // server.
  app_update::CurlHttpClient trusting(tls.certificate.string());
  auto answer = app::post_training_records(app, trusting, server.url(kPath), request_body());
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, (json{{"status", 200}, {"body", "{}"}}));
  EXPECT_EQ(server.last_body(kPath), request_body());

  app_update::CurlHttpClient system_store;
  testing::internal::CaptureStderr();
  auto untrusted = app::post_training_records(app, system_store, server.url(kPath), request_body());
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(untrusted);
  EXPECT_TRUE(untrusted.error().starts_with("记录上传失败：")) << untrusted.error();
  // Still the one request from the trusting client: the second handshake failed before any HTTP
  // was sent, so the token never left.
  EXPECT_EQ(server.requests(kPath), 1);
}
#endif

TEST(PostTrainingRecordsCommand, ReadsUrlAndBodyAndAnswersTheRefusal) {
  test_support::ReplyRecorder recorder;
  struct Case {
    json args;
    const char* error;
  };
  // None of these cases gets as far as sending. A body given as an object is refused, not turned
  // into text, and the error names only its type, so the token inside it is not repeated.
  const Case cases[] = {
      {{{"body", "{}"}}, "command post_training_records missing required key url"},
      {{{"url", "https://x.example/api/records/upload"}},
       "command post_training_records missing required key body"},
      {{{"url", "https://x.example/api/records/upload"}, {"body", {{"accessToken", kToken}}}},
       "invalid args `body` for command `post_training_records`: type must be string, but is object"},
      {{{"url", "ftp://x.example/api/records/upload"}, {"body", "{}"}}, "上传地址必须使用 https"},
  };
  testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    auto invoke = recorder.request("post_training_records", c.args);
    app::post_training_records_command(invoke);
  }
  testing::internal::GetCapturedStderr();
  const auto answers = recorder.answers();
  // Answers are matched to cases by position, so the counts must agree before cases[i] is read.
  ASSERT_EQ(answers.size(), std::size(cases));
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const auto* error = test_support::as_error(answers[i].reply);
    ASSERT_NE(error, nullptr) << i;
    EXPECT_EQ(*error, cases[i].error);
  }
}

}  // namespace
