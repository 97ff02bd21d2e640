// Crash safety: a child process writes training data and is killed with
// SIGKILL at a chosen point of a write; the parent then reloads the files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>

#include "app/training_store.hpp"
#include "shell/file_io.hpp"
#include "support/temp_dir.hpp"

namespace app {
namespace {
namespace fs = std::filesystem;
using shell::json;

struct KillPoint {
  const char* point;  // probe name at which the child stops
  int occurrence;     // which time the probe passes it (1 = first)
};

// The child appends sessions "s-1", "s-2", … and acknowledges each one on the
// pipe only after append_session returned success; at the kill point it tells
// the parent and waits to be killed.
[[noreturn]] void run_child(const fs::path& data, KillPoint kill, int ack_fd, bool meta) {
  int seen = 0;
  TrainingFiles files(data, [&](std::string_view point) {
    if (point != kill.point || ++seen != kill.occurrence) return;
    const char stop = '!';
    (void)::write(ack_fd, &stop, 1);
    for (;;) ::pause();
  });
  for (int n = 1; n <= 50; ++n) {
    const std::string id = "s-" + std::to_string(n);
    const bool ok = meta ? static_cast<bool>(files.write_meta("acc", json{{"version", n}}))
                         : static_cast<bool>(files.append_session("acc", json{{"id", id}, {"n", n}}));
    if (!ok) ::_exit(3);
    const std::string ack = std::to_string(n) + "\n";
    (void)::write(ack_fd, ack.data(), ack.size());
  }
  ::_exit(0);
}

struct ChildRun {
  std::set<int> acknowledged;
  bool stopped_at_point = false;
};

ChildRun kill_child_at(const fs::path& data, KillPoint kill, bool meta) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    run_child(data, kill, fds[1], meta);
  }
  ::close(fds[1]);
  ChildRun run;
  std::string pending;
  char c;
  while (::read(fds[0], &c, 1) == 1) {
    if (c == '!') {
      run.stopped_at_point = true;
      ::kill(child, SIGKILL);
      break;
    }
    if (c == '\n') {
      run.acknowledged.insert(std::stoi(pending));
      pending.clear();
    } else {
      pending += c;
    }
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return run;
}

class AppendKill : public ::testing::TestWithParam<KillPoint> {};

TEST_P(AppendKill, EveryAcknowledgedSessionSurvivesAndTheNextSaveWorks) {
  test_support::TempDir dir;
  const ChildRun run = kill_child_at(dir.path(), GetParam(), false);
  ASSERT_TRUE(run.stopped_at_point);
  ASSERT_EQ(static_cast<int>(run.acknowledged.size()), GetParam().occurrence - 1);

  TrainingFiles files(dir.path());
  auto read = files.read_account("acc");
  ASSERT_TRUE(read) << read.error();
  std::set<int> stored;
  for (const auto& s : read->at("sessions")) stored.insert(s.at("n").get<int>());
  for (int n : run.acknowledged) EXPECT_TRUE(stored.count(n)) << "acknowledged session " << n << " lost";
  // At most the one in flight may be there beyond the acknowledged ones.
  EXPECT_LE(stored.size(), run.acknowledged.size() + 1);

  const std::string log =
      *shell::read_whole_file(TrainingFiles::root_dir(dir.path()) / "acc" / kSessionLogName);
  EXPECT_TRUE(log.empty() || log.back() == '\n') << "a torn line survived";
  ASSERT_TRUE(files.append_session("acc", json{{"id", "after"}, {"n", 1000}}));
  EXPECT_EQ(files.read_account("acc")->at("sessions")[0].at("id"), "after");
}

INSTANTIATE_TEST_SUITE_P(
    KillPoints, AppendKill,
    ::testing::Values(KillPoint{"append:before-write", 1}, KillPoint{"append:before-write", 7},
                      KillPoint{"append:before-sync", 1}, KillPoint{"append:before-sync", 4},
                      KillPoint{"append:before-verify", 3}, KillPoint{"append:verified", 5}));

class MetaKill : public ::testing::TestWithParam<KillPoint> {};

TEST_P(MetaKill, TheMetaFileIsAlwaysAWholeVersion) {
  test_support::TempDir dir;
  const ChildRun run = kill_child_at(dir.path(), GetParam(), true);
  ASSERT_TRUE(run.stopped_at_point);

  TrainingFiles files(dir.path());
  auto read = files.read_account("acc");
  ASSERT_TRUE(read) << read.error();
  if (run.acknowledged.empty()) {
    EXPECT_TRUE(read->at("meta").is_null() || read->at("meta").at("version") == 1);
  } else {
    const int version = read->at("meta").at("version").get<int>();
    const int last = *run.acknowledged.rbegin();
    EXPECT_TRUE(version == last || version == last + 1) << version;
  }
  ASSERT_TRUE(files.write_meta("acc", json{{"version", 1000}}));
  EXPECT_EQ(files.read_account("acc")->at("meta").at("version"), 1000);
}

INSTANTIATE_TEST_SUITE_P(KillPoints, MetaKill,
                         ::testing::Values(KillPoint{"meta:before-replace", 1},
                                           KillPoint{"meta:before-backup", 1},
                                           KillPoint{"meta:before-replace", 3},
                                           KillPoint{"meta:replaced", 2}));

}  // namespace
}  // namespace app
