#include "app/training_checkpoint.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/training_store.hpp"
#include "shell/file_io.hpp"
#include "support/temp_dir.hpp"

namespace app {
namespace {
namespace fs = std::filesystem;
using shell::json;

const json kValue = {{"sessions", 2}, {"best", {{"rhythm", 91.5}}}};

// One account's folder in a folder of its own, so each case starts afresh.
struct Account {
  test_support::TempDir dir;
  TrainingFiles files{dir.path()};

  fs::path folder() const { return TrainingFiles::root_dir(dir.path()) / "acc"; }
  fs::path checkpoint() const { return folder() / kRecordsCheckpointName; }
  std::uint64_t log_bytes() const { return log_length(folder() / kSessionLogName).value(); }

  void append(const std::string& id) const {
    auto appended = files.append_session("acc", {{"id", id}});
    ASSERT_TRUE(appended) << appended.error();
  }
  void put(const std::string& text) const { ASSERT_TRUE(shell::replace_file_atomically(checkpoint(), text)); }
  bool write(std::uint64_t log_bytes) const {
    auto written = files.write_checkpoint("acc", "v1", log_bytes, kValue);
    EXPECT_TRUE(written) << written.error();
    return written && *written;
  }
  json read(const std::string& version = "v1") const {
    auto read = files.read_checkpoint("acc", version);
    EXPECT_TRUE(read) << read.error();
    return read ? *read : json("read failed");
  }
};

TEST(TrainingCheckpoint, AWrittenCheckpointReadsBackWhileTheLogReachesIt) {
  Account account;
  account.append("s-1");
  const auto counted = account.log_bytes();
  ASSERT_TRUE(account.write(counted));
  const json expected = {{"to", counted}, {"value", kValue}};
  EXPECT_EQ(account.read(), expected);
  // Appends leave the bytes it counted as they were: the page counts on from there.
  account.append("s-2");
  EXPECT_EQ(account.read(), expected);
  // Nor need the page have counted the whole log to write one.
  ASSERT_TRUE(account.write(counted));
  EXPECT_EQ(account.read(), expected);
}

// A file that does not fit the log as it is now reads as none, never as an error.
TEST(TrainingCheckpoint, ACheckpointThatDoesNotFitReadsAsNone) {
  const struct {
    const char* what;
    std::function<void(Account&)> change;
    const char* version;
  } cases[] = {
      {"missing", [](Account& a) { fs::remove(a.checkpoint()); }, "v1"},
      {"of another version", [](Account&) {}, "v2"},
      {"ahead of the log",
       [](Account& a) {
         a.put("{\"version\":\"v1\",\"to\":" + std::to_string(a.log_bytes() + 1) + ",\"value\":{}}");
       },
       "v1"},
      {"not JSON", [](Account& a) { a.put("{\"version\":\"v1\",\"to\":"); }, "v1"},
      {"not an object", [](Account& a) { a.put("[\"v1\",0,{}]"); }, "v1"},
      {"a length that is not a count", [](Account& a) { a.put(R"({"version":"v1","to":-1,"value":{}})"); },
       "v1"},
      {"a length as text", [](Account& a) { a.put(R"({"version":"v1","to":"0","value":{}})"); }, "v1"},
      {"without its value", [](Account& a) { a.put(R"({"version":"v1","to":0})"); }, "v1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Account account;
    account.append("s-1");
    ASSERT_TRUE(account.write(account.log_bytes()));
    c.change(account);
    EXPECT_EQ(account.read(c.version), nullptr);
  }
}

TEST(TrainingCheckpoint, ACheckpointForALongerLogIsNotWritten) {
  Account account;
  account.append("s-1");
  ASSERT_TRUE(account.write(account.log_bytes()));
  const std::string before = shell::read_whole_file(account.checkpoint()).value();
  EXPECT_FALSE(account.write(account.log_bytes() + 1));
  EXPECT_EQ(shell::read_whole_file(account.checkpoint()).value(), before);

  // An account without files gets no folder from it either.
  Account none;
  EXPECT_FALSE(none.write(5));
  EXPECT_FALSE(fs::exists(none.folder()));
}

TEST(TrainingCheckpoint, ACheckpointThatCannotBeReadIsAnError) {
  Account account;
  account.append("s-1");
  fs::create_directory(account.checkpoint());
  EXPECT_FALSE(account.files.read_checkpoint("acc", "v1"));
}

}  // namespace
}  // namespace app
