/*
 * Runs append_update_log against temporary folders and checks both places a message goes: a
 * stamped line in update.log and an echo with a Chinese prefix on standard error. Standard error
 * is captured around the calls, and the files are read back from disk afterwards. Between them the
 * tests cover a missing folder, a log that already has content, and a folder that cannot be
 * created.
 */
#include "app_update/update_log.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "app_update/fixtures.hpp"

namespace {

using test_support::read_file;

// Cut to whole seconds like the stamps in the log, so the two can be compared directly.
long long now_seconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

TEST(AppendUpdateLog, AppendsTimestampedLinesAndEchoesToStandardError) {
  test_support::TempDir dir;
  shell::AppHandle app;
  app.log_dir = dir.path() / "data" / "logs";  // missing: created on the first call

  // Clock readings on both sides of the calls bound the stamps without a fixed clock. All of them
  // may fall in the same second, so the checks below accept equality.
  const long long before = now_seconds();
  testing::internal::CaptureStderr();
  app_update::append_update_log(app, "检查失败：软件标识无效");
  app_update::append_update_log(app, "已安装 2.0.0，重新启动");
  const std::string echoed = testing::internal::GetCapturedStderr();
  const long long after = now_seconds();

  EXPECT_EQ(echoed, "自动更新：检查失败：软件标识无效\n自动更新：已安装 2.0.0，重新启动\n");
  const std::string log = read_file(app.log_dir / "update.log");
  const auto first_end = log.find('\n');
  // Without a newline, npos + 1 would wrap to 0 and the second piece would be the whole log.
  ASSERT_NE(first_end, std::string::npos);
  const std::string first = log.substr(0, first_end);
  const std::string second = log.substr(first_end + 1);
  // The second piece runs to the end of the file, so its expected text keeps the newline, which
  // also proves that nothing follows it.
  for (const auto& [line, message] : {std::pair{first, std::string("检查失败：软件标识无效")},
                                      std::pair{second, std::string("已安装 2.0.0，重新启动\n")}}) {
    const auto space = line.find(' ');
    ASSERT_NE(space, std::string::npos) << line;
    const long long seconds = std::stoll(line.substr(0, space));
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    EXPECT_EQ(line.substr(space + 1), message);
  }
  EXPECT_EQ(log.find('\r'), std::string::npos);
}

TEST(AppendUpdateLog, NeverTruncatesAnExistingLog) {
  test_support::TempDir dir;
  shell::AppHandle app;
  app.log_dir = dir.path();
  // The temporary stream closes at the end of this statement, so the old line is on disk before
  // the append.
  std::ofstream(dir.path() / "update.log") << "1 older line\n";
  testing::internal::CaptureStderr();
  app_update::append_update_log(app, "newer");
  // The text is not needed here, but the capture has to end before another one can start.
  testing::internal::GetCapturedStderr();
  const std::string log = read_file(dir.path() / "update.log");
  EXPECT_TRUE(log.starts_with("1 older line\n")) << log;
  EXPECT_TRUE(log.ends_with(" newer\n")) << log;
}

TEST(AppendUpdateLog, ReturnsQuietlyWhenTheFolderCannotBeMade) {
  test_support::TempDir dir;
  std::ofstream(dir.path() / "logs") << "a file where the folder should be";
  // A regular file occupying the path, then an empty path. The echo must still appear in both
  // cases.
  for (const auto& log_dir : {dir.path() / "logs", std::filesystem::path()}) {
    shell::AppHandle app;
    app.log_dir = log_dir;
    testing::internal::CaptureStderr();
    app_update::append_update_log(app, "lost");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "自动更新：lost\n");
  }
  EXPECT_EQ(read_file(dir.path() / "logs"), "a file where the folder should be");
}

}  // namespace
