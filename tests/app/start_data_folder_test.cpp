#include "app/start_data_folder.hpp"

#include <gtest/gtest.h>

#include <any>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace app {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the dialog would show, on standard error where a death test sees it.
void print_notice(const StartNotice& notice) {
  std::fprintf(stderr, "shown: %s\n%s\n", notice.title.c_str(), notice.text.c_str());
}

// A second start whose lock stands in its way is told why, and how to get on.
TEST(StartDataFolderDeathTest, ALockThatStopsTheStartIsExplainedToTheUser) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::function<std::any(const fs::path&)> arrange;  // what stands in the way, kept for the start
    std::vector<std::string> told;
    bool names_the_folder;
    const char* line;  // the line on standard error, then the notice
  };
  const Case cases[] = {
      {"a running program that does not answer",
       [](const fs::path& dir) {
         return std::any(std::make_shared<shell::InstanceClaim>(*shell::claim_instance(dir)));
       },
       {"Tempovia 已经在运行，但它没有响应", "系统监视器", "重新打开 Tempovia"},
       false,
       "tempovia: Failed to setup app: another Tempovia is running with [^\n]* and does not answer\nshown: "},
      // Stands in for a file system without locks: the lock file cannot be opened for locking.
      {"a lock that cannot be taken",
       [](const fs::path& dir) {
         fs::create_directories(dir / ".instance.lock");
         return std::any();
       },
       {"Tempovia 无法锁定它的数据文件夹", "不支持文件锁的网络磁盘", "本机磁盘", "详细信息：cannot lock "},
       true,
       "tempovia: Failed to setup app: cannot lock [^\n]*\nshown: "},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    const std::any in_the_way = c.arrange(data);
    auto started = start_data_folder(data, {20ms, 20ms});
    ASSERT_FALSE(started) << c.name;
    const StartFailure& failure = started.error();
    ASSERT_TRUE(failure.notice) << c.name;
    EXPECT_EQ(failure.notice->title, "Tempovia 无法启动") << c.name;
    for (const auto& part : c.told) {
      EXPECT_NE(failure.notice->text.find(part), std::string::npos) << c.name << ": " << failure.notice->text;
    }
    EXPECT_EQ(failure.notice->text.find(data.string()) != std::string::npos, c.names_the_folder) << c.name;
    EXPECT_EXIT(end_failed_start(failure, print_notice), testing::ExitedWithCode(101), c.line) << c.name;
  }
}

TEST(StartDataFolderDeathTest, OtherFailuresEndWithTheLineAlone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test_support::TempDir dir;
  const fs::path blocked = dir.path() / "a-file";
  std::FILE* file = std::fopen(blocked.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  auto started = start_data_folder(blocked / "data");
  ASSERT_FALSE(started);
  EXPECT_FALSE(started.error().notice);
  EXPECT_EXIT(end_failed_start(started.error(), print_notice), testing::ExitedWithCode(101),
              "^tempovia: Failed to setup app: cannot create [^\n]*\n$");
}

}  // namespace
}  // namespace app
