/*
 * Runs the install step end to end: take the pending update, download it with progress events,
 * verify the signature and its trusted comment, unpack, start the new program and exit. The
 * network is a loopback server, and the launcher records instead of acting. Many tests place an
 * update with set_pending(), call install() and then look at the result, the channel messages, the
 * log and the files. Messages tell how far the download got, and the error text tells which stage
 * refused. Tests that need other limits build a harness of their own.
 */
#include "app_update/update_install.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "app_update/update_check.hpp"
#include "app_update/update_harness.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::base64;
using test_support::ByteVector;
using test_support::LoopbackServer;

// Signed correctly in many tests yet no gzip archive: a complete download passes the signature
// check and then fails to unpack, which proves it got that far.
const ByteVector kEightBytes{'1', '2', '3', '4', '5', '6', '7', '8'};

// Cancels once the download has finished, as a click that lands while the
// package is being verified and installed.
class CancelOnFinish : public shell::ChannelSink {
 public:
  explicit CancelOnFinish(std::shared_ptr<app_update::PendingUpdateState> pending)
      : pending_(std::move(pending)) {}
  void send(std::uint64_t, const shell::json& message) override {
    // value() falls back to an empty text when the key is absent, so other messages do nothing.
    // The cancel happens within the send of the finished event, ahead of the install step it is
    // expected to prevent.
    if (message.value("event", "") == "finished") app_update::app_update_cancel(*pending_);
  }

 private:
  std::shared_ptr<app_update::PendingUpdateState> pending_;
};

class UpdateInstallTest : public testing::Test {
 protected:
  void SetUp() override { h.register_updater(); }
  shell::Result<void> install() {
    testing::internal::CaptureStderr();
    // channel() takes the sink from h.app at the moment of the call, so a test that swaps it must
    // do so beforehand.
    auto result = app_update::app_update_install(h.app, *h.pending, h.channel());
    testing::internal::GetCapturedStderr();
    return result;
  }
  // Routes `path` to a hand-written response: head (without the blank line), then body pieces.
  void route_raw(const std::string& path, std::string head, std::vector<std::string> pieces,
                 bool hang_after = false) {
    // Captured by value because the server calls the handler after route_raw() has returned.
    h.server.route(path, [head, pieces, hang_after](auto& c) {
      c.send(head + "\r\n\r\n");
      for (const auto& piece : pieces) {
        // The pause keeps pieces apart; sent back to back they could reach the client as one chunk
        // and change the progress events.
        c.pause(std::chrono::milliseconds(250));
        c.send(piece);
      }
      if (hang_after) c.hang();
    });
  }
  // The trusted comment must name the version being installed, so the default suits updates
  // pending as 2.0.0.
  std::string sign(const ByteVector& data, const std::string& comment = "version:2.0.0") {
    return base64(test_support::minisign_sign(h.key, data, comment));
  }
  test_support::UpdateHarness h;
};

TEST(UpdateProgressEvent, IsCompactJsonInKeyOrder) {
  EXPECT_EQ(app_update::update_progress_json(app_update::UpdateStarted{8}).dump(),
            R"({"event":"started","contentLength":8})");
  EXPECT_EQ(app_update::update_progress_json(app_update::UpdateProgress{3, std::nullopt}).dump(),
            R"({"event":"progress","downloaded":3,"contentLength":null})");
  // The largest 64-bit value must come out digit for digit, which a double could not hold.
  EXPECT_EQ(app_update::update_progress_json(app_update::UpdateProgress{UINT64_MAX, UINT64_MAX}).dump(),
            R"({"event":"progress","downloaded":18446744073709551615,"contentLength":18446744073709551615})");
  EXPECT_EQ(app_update::update_progress_json(app_update::UpdateFinished{}).dump(), R"({"event":"finished"})");
  EXPECT_EQ(app_update::format_installed_restart("2.0.0"), "已安装 2.0.0，重新启动");
}

TEST_F(UpdateInstallTest, ChecksDownloadsVerifiesInstallsAndRestartsOnce) {
  const ByteVector package = test_support::make_program_package("2.0.0");
  h.serve_release("tempovia", "2.0.0", "/pkg/tempovia-2.0.0.tar.gz", package, "version:2.0.0");
  testing::internal::CaptureStderr();
  auto found = app_update::app_update_check(h.app, *h.pending, h.server.url("/"), "tempovia", 5000);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->dump(), R"({"version":"2.0.0","currentVersion":"1.0.0","notes":"新版本 2.0.0"})");

  auto result = install();
  ASSERT_TRUE(result) << result.error();
  // The new version is reached through `current`; reading it back below shows that it now leads to
  // 2.0.0.
  const fs::path exe = h.install_root() / "current" / "tempovia";
  ASSERT_EQ(h.launcher->started.size(), 1u);
  EXPECT_EQ(h.launcher->started[0], exe);
  EXPECT_EQ(h.launcher->exits, std::vector<int>{0});
  EXPECT_EQ(test_support::read_file(exe), "#!/bin/sh\necho 2.0.0\n");
  EXPECT_TRUE(h.update_log().ends_with(" 已安装 2.0.0，重新启动\n")) << h.update_log();
  EXPECT_FALSE(h.pending->update);

  const auto messages = h.channels->messages();
  // How many progress events arrive depends on how the body is split, so just the first message
  // and the last two are compared.
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages.front(),
            R"({"event":"started","contentLength":)" + std::to_string(package.size()) + "}");
  EXPECT_EQ(messages.back(), R"({"event":"finished"})");
  EXPECT_EQ(messages[messages.size() - 2], R"({"event":"progress","downloaded":)" +
                                               std::to_string(package.size()) + R"(,"contentLength":)" +
                                               std::to_string(package.size()) + "}");

  const auto request = h.server.last_request("/pkg/tempovia-2.0.0.tar.gz");
  EXPECT_NE(std::find(request.begin(), request.end(), "Accept: application/octet-stream"), request.end());
}

TEST_F(UpdateInstallTest, ReportsEveryChunkInOrder) {
  struct Case {
    const char* name;
    std::string head;
    std::vector<std::string> expected;
  };
  // With no length given, closing the connection is what marks the end of the body.
  const std::string ok = "HTTP/1.1 200 OK\r\nConnection: close";
  // A sign is accepted, so `+8` reads as 8. Trailing junk is not: `8x` counts as no length at all,
  // and the download goes on with a null contentLength.
  const Case cases[] = {
      {"length 8",
       ok + "\r\nContent-Length: 8",
       {R"({"event":"started","contentLength":8})",
        R"({"event":"progress","downloaded":3,"contentLength":8})",
        R"({"event":"progress","downloaded":8,"contentLength":8})", R"({"event":"finished"})"}},
      {"no length",
       ok,
       {R"({"event":"started","contentLength":null})",
        R"({"event":"progress","downloaded":3,"contentLength":null})",
        R"({"event":"progress","downloaded":8,"contentLength":null})", R"({"event":"finished"})"}},
      {"plus sign",
       ok + "\r\nContent-Length: +8",
       {R"({"event":"started","contentLength":8})",
        R"({"event":"progress","downloaded":3,"contentLength":8})",
        R"({"event":"progress","downloaded":8,"contentLength":8})", R"({"event":"finished"})"}},
      {"trailing junk",
       ok + "\r\nContent-Length: 8x",
       {R"({"event":"started","contentLength":null})",
        R"({"event":"progress","downloaded":3,"contentLength":null})",
        R"({"event":"progress","downloaded":8,"contentLength":null})", R"({"event":"finished"})"}},
  };
  for (const auto& c : cases) {
    test_support::UpdateHarness fresh;
    fresh.register_updater();
    const std::string path = "/bytes";
    fresh.server.route(path, [head = c.head](auto& conn) {
      conn.send(head + "\r\n\r\n");
      conn.pause(std::chrono::milliseconds(250));
      // Three bytes and then five give the running totals 3 and 8.
      conn.send("123");
      conn.pause(std::chrono::milliseconds(250));
      conn.send("45678");
    });
    fresh.set_pending("2.0.0", fresh.server.url(path),
                      base64(test_support::minisign_sign(fresh.key, kEightBytes, "version:2.0.0")));
    testing::internal::CaptureStderr();
    auto result = app_update::app_update_install(fresh.app, *fresh.pending, fresh.channel());
    testing::internal::GetCapturedStderr();
    // Compared ahead of the ASSERT, so a wrong event list is reported even if the result is wrong
    // too.
    EXPECT_EQ(fresh.channels->messages(), c.expected) << c.name;
    // Eight signed bytes are no package: the install fails after the download.
    ASSERT_FALSE(result) << c.name;
    EXPECT_TRUE(result.error().starts_with("安装 2.0.0 失败：package is not a .tar.gz")) << result.error();
    EXPECT_TRUE(fresh.launcher->started.empty());
  }
}

TEST_F(UpdateInstallTest, EmptyBodySendsOnlyFinishedAndFailsTheSignatureCheck) {
  // The started event goes out with the first bytes, so an empty body brings none. The empty
  // download still ends normally and is then held against a signature made for eight bytes.
  route_raw("/empty", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close", {});
  h.set_pending("2.0.0", h.server.url("/empty"), sign(kEightBytes));
  auto result = install();
  EXPECT_EQ(h.channels->messages(), std::vector<std::string>{R"({"event":"finished"})"});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "安装 2.0.0 失败：update signature does not match the download");
}

TEST_F(UpdateInstallTest, NotFoundSendsNothingAndLogsTheStatus) {
  h.set_pending("2.0.0", h.server.url("/pkg/missing.tar.gz"), sign(kEightBytes));
  auto result = install();
  ASSERT_FALSE(result);
  // The backticks belong to the text. A refused status ends the download before any event, so the
  // channel stays silent.
  const std::string expected = "安装 2.0.0 失败：`Download request failed with status: 404 Not Found`";
  EXPECT_EQ(result.error(), expected);
  EXPECT_TRUE(h.channels->messages().empty());
  EXPECT_TRUE(h.update_log().ends_with(" " + expected + "\n")) << h.update_log();
}

TEST_F(UpdateInstallTest, BrokenBodyEndsWithoutFinished) {
  // Both announce 8 bytes and send 3. The first closes the connection early; the second keeps it
  // open until the 2,000 ms stall limit from register_updater() runs out.
  route_raw("/dropped", "HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close", {"123"});
  route_raw("/stalled", "HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close", {"123"}, true);
  for (const char* path : {"/dropped", "/stalled"}) {
    // A new recorder per path starts with an empty list. Both pointers must change: install()
    // sends through the application's, the assertion reads the harness's.
    h.channels = std::make_shared<test_support::RecordingChannels>();
    h.app.channels = h.channels;
    h.set_pending("2.0.0", h.server.url(path), sign(kEightBytes));
    auto result = install();
    ASSERT_FALSE(result) << path;
    EXPECT_TRUE(result.error().starts_with("安装 2.0.0 失败：")) << result.error();
    EXPECT_EQ(h.channels->messages(),
              (std::vector<std::string>{R"({"event":"started","contentLength":8})",
                                        R"({"event":"progress","downloaded":3,"contentLength":8})"}))
        << path;
  }
}

TEST_F(UpdateInstallTest, SlowDownloadOutlastsTheChecksTimeLimit) {
  // Two bytes every 250 ms, longer in all than the check's 300 ms limit,
  // each within the 2,000 ms stall limit.
  route_raw("/slow", "HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close", {"12", "34", "56", "78"});
  h.set_pending("2.0.0", h.server.url("/slow"), sign(kEightBytes));
  {
    // The limit is changed under the state's mutex, and the braces release it before install()
    // gets the same state.
    std::lock_guard lock(h.pending->mutex);
    h.pending->update->time_limit = std::chrono::milliseconds(300);
  }
  auto result = install();
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("安装 2.0.0 失败：package is not a .tar.gz")) << result.error();
  EXPECT_EQ(h.channels->messages().back(), R"({"event":"finished"})");
}

// A server that trickles bytes, each well within the stall limit, cannot
// hold the install for ever: the download ends at its overall limit, scaled
// to the announced length, or at the ceiling when none is announced.
TEST_F(UpdateInstallTest, TricklingDownloadEndsAtItsOverallLimit) {
  test_support::UpdateHarness slow;
  slow.register_updater([](app_update::UpdaterConfig& c) {
    // The announced 1,000 bytes at 1,000 bytes per second allow 1,000 ms on top of the 100 ms
    // base. That makes 1,100 ms, still under the ceiling of 1,500, so the two routes end at
    // different limits with different texts.
    c.download_time_base = std::chrono::milliseconds(100);
    c.download_min_bytes_per_second = 1000;  // 1,000 bytes: 1 s more
    c.download_time_ceiling = std::chrono::milliseconds(1500);
  });
  const auto trickle = [](std::string head) {
    return [head](LoopbackServer::Connection& c) {
      c.send(head + "\r\n\r\n");
      for (int i = 0; i < 100000; ++i) {  // far longer than any limit; ends when the server stops
        c.send("x");
        c.pause(std::chrono::milliseconds(20));
      }
    };
  };
  slow.server.route("/sized", trickle("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close"));
  slow.server.route("/unsized", trickle("HTTP/1.1 200 OK\r\nConnection: close"));
  const struct {
    const char* path;
    const char* error_part;
  } cases[] = {
      {"/sized", "download did not finish within 1100 ms"},
      {"/unsized", "Operation timed out after"},  // the ceiling: the HTTP client's whole-request limit
  };
  for (const auto& c : cases) {
    slow.set_pending("2.0.0", slow.server.url(c.path), sign(kEightBytes));
    testing::internal::CaptureStderr();
    auto result = app_update::app_update_install(slow.app, *slow.pending, slow.channel());
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(result) << c.path;
    EXPECT_TRUE(result.error().starts_with("安装 2.0.0 失败：")) << result.error();
    EXPECT_NE(result.error().find(c.error_part), std::string::npos) << c.path << ": " << result.error();
    EXPECT_TRUE(slow.launcher->started.empty());
  }
}

TEST(DownloadTimeLimit, ScalesWithTheAnnouncedLengthUpToTheCeiling) {
  app_update::UpdaterConfig config;
  config.download_time_base = std::chrono::milliseconds(60'000);
  config.download_min_bytes_per_second = 100 * 1024;
  config.download_time_ceiling = std::chrono::milliseconds(1'800'000);
  // 102,400 bytes at 102,400 per second add one second: 61,000 ms. 50 MiB is 52,428,800 bytes, or
  // 512 seconds more. 2^40 bytes would take about 10.7 million seconds and are cut to the ceiling.
  // UINT64_MAX times 1,000 does not fit in 64 bits, so multiplying for milliseconds before
  // dividing by the rate would wrap.
  const struct {
    std::optional<std::uint64_t> length;
    long long expected_ms;
  } cases[] = {
      {0, 60'000},
      {100 * 1024, 61'000},
      {50u << 20, 60'000 + 512'000},
      {std::nullopt, 1'800'000},
      {std::uint64_t{1} << 40, 1'800'000},
      {UINT64_MAX, 1'800'000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app_update::download_time_limit(config, c.length).count(), c.expected_ms)
        << (c.length ? std::to_string(*c.length) : "none");
  }
}

TEST_F(UpdateInstallTest, RefusesDownloadsOverTheSizeCap) {
  test_support::UpdateHarness capped;
  capped.register_updater([](app_update::UpdaterConfig& c) { c.max_download_bytes = 5; });
  capped.server.route("/declared", [](auto& c) {
    c.send("HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\n12345678");
  });
  capped.server.route("/undeclared", [](auto& c) {
    c.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n123");
    // Keeps the first 3 bytes a chunk of their own, so that one progress event is sent before the
    // cap is passed.
    c.pause(std::chrono::milliseconds(250));
    c.send("45678");
  });
  struct Case {
    const char* path;
    std::vector<std::string> messages;
  };
  // A declared length of 8 is refused against the cap of 5 before any event. Without one, 3 bytes
  // fit, but 3 + 5 = 8 does not, so the second chunk is refused and never reported.
  const Case cases[] = {
      {"/declared", {}},
      {"/undeclared",
       {R"({"event":"started","contentLength":null})",
        R"({"event":"progress","downloaded":3,"contentLength":null})"}},
  };
  for (const auto& c : cases) {
    capped.channels = std::make_shared<test_support::RecordingChannels>();
    capped.app.channels = capped.channels;
    capped.set_pending("2.0.0", capped.server.url(c.path), sign(kEightBytes));
    testing::internal::CaptureStderr();
    auto result = app_update::app_update_install(capped.app, *capped.pending, capped.channel());
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(result) << c.path;
    EXPECT_NE(result.error().find("exceeds the limit of 5 bytes"), std::string::npos) << result.error();
    EXPECT_EQ(capped.channels->messages(), c.messages) << c.path;
  }
}

TEST_F(UpdateInstallTest, RefusesPackagesWhoseSignatureDoesNotHold) {
  const ByteVector package = test_support::make_program_package("2.0.0");
  ByteVector flipped = package;
  flipped[flipped.size() / 2] ^= 0x01;
  const std::string good = test_support::minisign_sign(h.key, package, "version:2.0.0");
  std::string edited = good;
  // Replaces the 13 characters of `version:2.0.0` with a text of equal length, leaving the
  // signatures as they were.
  edited.replace(edited.find("version:2.0.0"), 13, "version:2.0.1");
  const auto other_key = test_support::make_minisign_key(h.dir.path() / "other");
  // A valid signature, but by a key the updater was not configured with.
  const std::string foreign = test_support::minisign_sign(other_key, package, "version:2.0.0");

  struct Case {
    const char* name;
    ByteVector served;
    std::string minisig;
    std::string version;
    std::string error_part;
  };
  // The edited comment is offered as 2.0.1, so it names the right version and fails only on its
  // own signature. The package offered as 3.0.0 is correctly signed and matches its signature, but
  // the comment still says 2.0.0, which keeps an old release from passing as a new one.
  const Case cases[] = {
      {"flipped byte", flipped, good, "2.0.0", "does not match the download"},
      {"edited trusted comment", package, edited, "2.0.1", "trusted comment does not verify"},
      {"other key", package, foreign, "2.0.0", "expected key"},
      {"older signed package offered as new", package, good, "3.0.0", "does not name version 3.0.0"},
      {"no version in the comment", package, test_support::minisign_sign(h.key, package, ""), "2.0.0",
       "does not name version 2.0.0"},
      {"not a signature", package, "garbage", "2.0.0", "not a minisign signature"},
  };
  for (const auto& c : cases) {
    h.server.route("/pkg/case.tar.gz",
                   LoopbackServer::respond(200, "OK", std::string(c.served.begin(), c.served.end())));
    h.set_pending(c.version, h.server.url("/pkg/case.tar.gz"), base64(c.minisig));
    auto result = install();
    ASSERT_FALSE(result) << c.name;
    EXPECT_TRUE(result.error().starts_with("安装 " + c.version + " 失败：")) << result.error();
    EXPECT_NE(result.error().find(c.error_part), std::string::npos) << c.name << ": " << result.error();
    EXPECT_TRUE(h.update_log().ends_with(" " + result.error() + "\n")) << c.name;
    // Nothing of the download reached the disk.
    EXPECT_FALSE(fs::exists(h.install_root() / "versions")) << c.name;
  }
  EXPECT_TRUE(h.launcher->started.empty());
}

TEST_F(UpdateInstallTest, RefusesASignedPackageThatLeadsOutside) {
  // The signature is valid, so the refusal has to come from the unpacking. A sound first entry
  // does not help: one path that climbs out rejects the whole package, and `current` is not
  // created.
  const ByteVector package =
      test_support::make_tar_gz({{"tempovia", test_support::TarEntry::Kind::File, "#!/bin/sh\n", 0755},
                                 {"../../evil", test_support::TarEntry::Kind::File, "x", 0755}});
  h.server.route("/pkg/evil.tar.gz",
                 LoopbackServer::respond(200, "OK", std::string(package.begin(), package.end())));
  h.set_pending("2.0.0", h.server.url("/pkg/evil.tar.gz"), sign(package));
  auto result = install();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "安装 2.0.0 失败：package entry `../../evil` leads outside the package");
  EXPECT_FALSE(fs::exists(h.dir.path() / "evil"));
  EXPECT_FALSE(fs::exists(h.install_root() / "current"));
  EXPECT_TRUE(h.launcher->started.empty());
}

TEST_F(UpdateInstallTest, NothingPendingIsAnsweredWithoutLogging) {
  // With nothing pending there is no version to name, so the error lacks the usual prefix, and
  // neither log nor channel is touched.
  auto none = install();
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "没有待安装的更新");
  EXPECT_EQ(h.update_log(), "");
  EXPECT_TRUE(h.channels->messages().empty());
}

// The user went on without the update: a download under way stops, and one
// that has finished is neither installed nor restarted into.
TEST_F(UpdateInstallTest, GoingOnWithoutTheUpdateStopsTheDownloadAndTheRestart) {
  route_raw("/slow", "HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close", {"12", "34", "56", "78"});
  h.set_pending("2.0.0", h.server.url("/slow"), sign(kEightBytes));
  app_update::app_update_cancel(*h.pending);  // may arrive before the install starts
  // The cancel is remembered in the pending state and ends the install even though it came first.
  // The update's version is still named in the error.
  auto early = install();
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error(), "安装 2.0.0 失败：已取消更新");

  const ByteVector package = test_support::make_program_package("2.0.0");
  h.serve_release("tempovia", "2.0.0", "/pkg/tempovia-2.0.0.tar.gz", package, "version:2.0.0");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(app_update::app_update_check(h.app, *h.pending, h.server.url("/"), "tempovia", 5000));
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(h.pending->is_cancelled());  // a new find starts afresh
  // The package is good and arrives whole, so nothing but the cancel can stop it, at the point
  // between the finished event and the installation.
  h.app.channels = std::make_shared<CancelOnFinish>(h.pending);
  auto late = install();
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), "安装 2.0.0 失败：已取消更新");
  EXPECT_FALSE(std::filesystem::exists(h.install_root() / "current"));
  EXPECT_TRUE(h.launcher->started.empty());
  EXPECT_TRUE(h.launcher->exits.empty());
}

// The program's end waits for the work still running: a download under way,
// even a stalled one, ends as soon as the runtime stops, and nothing is
// installed or restarted into.
TEST_F(UpdateInstallTest, ClosingTheProgramEndsADownloadUnderWay) {
  test_support::UpdateHarness closing;
  closing.register_updater([](app_update::UpdaterConfig& c) {
    // Ten minutes for each limit takes these three out of play, so a prompt end has to come from
    // stopping the runtime.
    c.download_stall_timeout = std::chrono::minutes(10);
    c.download_time_base = std::chrono::minutes(10);
    c.download_time_ceiling = std::chrono::minutes(10);
  });
  closing.app.runtime = std::make_shared<shell::Runtime>(1);
  closing.server.route("/stalled", [](LoopbackServer::Connection& c) {
    c.send("HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\n12");
    for (int i = 0; i < 10; ++i) c.hang();  // longer than the test may take; ends when the server stops
  });
  closing.set_pending("2.0.0", closing.server.url("/stalled"), sign(kEightBytes));
  // install() blocks this thread, so the stop needs another one. The first message shows that
  // bytes have arrived, which means the download is cut off midway and not before it began.
  std::thread window_closed([&] {
    while (closing.channels->messages().empty()) std::this_thread::yield();  // the download is under way
    closing.app.runtime->stop();
  });
  testing::internal::CaptureStderr();
  auto result = app_update::app_update_install(closing.app, *closing.pending, closing.channel());
  testing::internal::GetCapturedStderr();
  // Joined before the ASSERT: leaving the function with a joinable std::thread would terminate the
  // process.
  window_closed.join();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "安装 2.0.0 失败：已取消更新");
  EXPECT_FALSE(std::filesystem::exists(closing.install_root() / "current"));
  EXPECT_TRUE(closing.launcher->started.empty());
}

TEST_F(UpdateInstallTest, AFailedInstallLeavesNothingPending) {
  h.set_pending("2.0.0", h.server.url("/pkg/missing.tar.gz"), sign(kEightBytes));
  ASSERT_FALSE(install());
  const std::string log = h.update_log();
  // Even a failed install uses up the pending update, so a retry needs a new check. This second
  // call adds nothing to the log.
  auto again = install();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "没有待安装的更新");
  EXPECT_EQ(h.update_log(), log);
}

TEST_F(UpdateInstallTest, InstallGoesOnWhenThePageDroppedTheChannel) {
  const ByteVector package = test_support::make_program_package("2.0.0");
  h.server.route("/pkg/ok.tar.gz",
                 LoopbackServer::respond(200, "OK", std::string(package.begin(), package.end())));
  h.set_pending("2.0.0", h.server.url("/pkg/ok.tar.gz"), sign(package));
  // Each send throws from here on; the progress events are not essential, so the package is still
  // installed and the program restarted.
  h.app.channels = std::make_shared<test_support::DroppedChannels>();
  auto result = install();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(h.launcher->started.size(), 1u);
  EXPECT_EQ(h.launcher->exits, std::vector<int>{0});
}

TEST_F(UpdateInstallTest, AProgramThatCannotBeStartedIsReported) {
  const ByteVector package = test_support::make_program_package("2.0.0");
  h.server.route("/pkg/ok.tar.gz",
                 LoopbackServer::respond(200, "OK", std::string(package.begin(), package.end())));
  h.set_pending("2.0.0", h.server.url("/pkg/ok.tar.gz"), sign(package));
  // The fake records the attempt and then returns this text, so the failure comes after the
  // installation is complete.
  h.launcher->start_error = "no such file";
  auto result = install();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "安装 2.0.0 失败：" + (h.install_root() / "current" / "tempovia").string() + ": no such file");
  // No exit is requested, so the running program stays up when its successor cannot be started.
  EXPECT_TRUE(h.launcher->exits.empty());
  // The installed line is written before the start is tried, so it stands in the log although the
  // call fails; find() allows for lines after it.
  EXPECT_NE(h.update_log().find(" 已安装 2.0.0，重新启动\n"), std::string::npos);
}

}  // namespace
