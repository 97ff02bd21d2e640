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
#include "support/account_answer.hpp"
#include "support/temp_dir.hpp"

namespace app {
namespace {
using test_support::account_answer;
namespace fs = std::filesystem;
using shell::json;

// Names a moment inside a write. With {"append:before-write", 7} six appends complete and the
// seventh is stopped just before it writes.
struct KillPoint {
  const char* point;  // probe name at which the child stops
  int occurrence;     // which time the probe passes it (1 = first)
};

enum class Writes { Append, Meta, Replace, ReplaceAdoptingLegacy };

// Version n of a whole account: n sessions and a meta file, each marked n.
json account_sessions(int n) {
  json sessions = json::array();
  for (int k = n; k >= 1; --k)
    sessions.push_back({{"id", "v" + std::to_string(n) + "-" + std::to_string(k)}, {"v", n}});
  return sessions;
}

// Performs the n-th write of the chosen kind. An append adds one session to those before it, while
// the other kinds overwrite what version n-1 left.
bool write_version(const TrainingFiles& files, Writes writes, int n) {
  switch (writes) {
    case Writes::Append:
      return static_cast<bool>(files.append_session("acc", json{{"id", "s-" + std::to_string(n)}, {"n", n}}));
    case Writes::Meta:
      return static_cast<bool>(files.write_meta("acc", json{{"version", n}}));
    case Writes::Replace:
    case Writes::ReplaceAdoptingLegacy:
      return static_cast<bool>(files.replace_account("acc", account_sessions(n), json{{"version", n}},
                                                     writes == Writes::ReplaceAdoptingLegacy));
  }
  return false;
}

// The child writes version 1, 2, … and acknowledges each one on the pipe only
// after the write returned success; at the kill point it tells the parent and
// waits to be killed.
[[noreturn]] void run_child(const fs::path& data, KillPoint kill, int ack_fd, Writes writes) {
  int seen = 0;
  TrainingFiles files(data, [&](std::string_view point) {
    // The name is compared first, so seen counts passes of the chosen point alone and not of the
    // other probes in between.
    if (point != kill.point || ++seen != kill.occurrence) return;
    // Acknowledgements consist of digits and newlines, so this character cannot be mistaken for
    // part of one.
    const char stop = '!';
    (void)::write(ack_fd, &stop, 1);
    // Holds the child inside the probe, so the write gets no further before SIGKILL comes. The
    // loop is there because pause returns once a handled signal arrives.
    for (;;) ::pause();
  });
  // Fifty versions are the limit if the point is never reached. The child then exits, the pipe
  // closes without a stop mark and the parent's check of stopped_at_point fails.
  for (int n = 1; n <= 50; ++n) {
    // _exit ends the forked child without running exit handlers or flushing buffers that it copied
    // from the test process.
    if (!write_version(files, writes, n)) ::_exit(3);
    const std::string ack = std::to_string(n) + "\n";
    (void)::write(ack_fd, ack.data(), ack.size());
  }
  ::_exit(0);
}

// What the parent learned through the pipe: the versions whose write had returned success, and
// whether the child reached its kill point.
struct ChildRun {
  std::set<int> acknowledged;
  bool stopped_at_point = false;
};

// Runs the writer in a forked child and returns once that child is dead and reaped, so the caller
// can open the files with no other writer at work.
ChildRun kill_child_at(const fs::path& data, KillPoint kill, Writes writes) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  // Each side closes the pipe end it does not use. If the parent kept its write end open, its read
  // would not see the end of the pipe when a child exits early.
  if (child == 0) {
    ::close(fds[0]);
    // Does not return, so the child cannot run on into the parent's half of this function or into
    // the rest of the tests.
    run_child(data, kill, fds[1], writes);
  }
  ::close(fds[1]);
  ChildRun run;
  std::string pending;
  char c;
  // Reads single bytes, because one larger read could return several acknowledgements or part of
  // one. The loop ends at the stop mark or when the child has closed the pipe.
  while (::read(fds[0], &c, 1) == 1) {
    if (c == '!') {
      run.stopped_at_point = true;
      ::kill(child, SIGKILL);
      break;
    }
    // A newline completes a number: after "1" and "2", it records version 12.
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

// A write that returned success must be readable after the kill. The one in flight may be there or
// not, since the kill can fall before or after its bytes reached the file.
TEST_P(AppendKill, EveryAcknowledgedSessionSurvivesAndTheNextSaveWorks) {
  test_support::TempDir dir;
  const ChildRun run = kill_child_at(dir.path(), GetParam(), Writes::Append);
  ASSERT_TRUE(run.stopped_at_point);
  // Each append passes a given point once, so a stop at pass 4 follows three acknowledgements. For
  // append:verified the stopped session is already written but still unacknowledged.
  ASSERT_EQ(static_cast<int>(run.acknowledged.size()), GetParam().occurrence - 1);

  // A new object without a probe stands for the program started again; it knows nothing but what
  // the files hold.
  TrainingFiles files(dir.path());
  auto read = account_answer(files, "acc");
  ASSERT_TRUE(read) << read.error();
  std::set<int> stored;
  for (const auto& s : read->at("sessions")) stored.insert(s.at("n").get<int>());
  for (int n : run.acknowledged) EXPECT_TRUE(stored.count(n)) << "acknowledged session " << n << " lost";
  // At most the one in flight may be there beyond the acknowledged ones.
  EXPECT_LE(stored.size(), run.acknowledged.size() + 1);

  // The raw file is looked at after the account was read, since that read is what removes a torn
  // last line.
  const std::string log =
      *shell::read_whole_file(TrainingFiles::root_dir(dir.path()) / "acc" / kSessionLogName);
  EXPECT_TRUE(log.empty() || log.back() == '\n') << "a torn line survived";
  // The number 1000 lies outside the child's 50 versions, so this session cannot be confused with
  // one of them.
  ASSERT_TRUE(files.append_session("acc", json{{"id", "after"}, {"n", 1000}}));
  EXPECT_EQ(account_answer(files, "acc")->at("sessions")[0].at("id"), "after");
}

INSTANTIATE_TEST_SUITE_P(
    KillPoints, AppendKill,
    ::testing::Values(KillPoint{"append:before-write", 1}, KillPoint{"append:before-write", 7},
                      KillPoint{"append:before-sync", 1}, KillPoint{"append:before-sync", 4},
                      KillPoint{"append:before-verify", 3}, KillPoint{"append:verified", 5}));

class MetaKill : public ::testing::TestWithParam<KillPoint> {};

TEST_P(MetaKill, TheMetaFileIsAlwaysAWholeVersion) {
  test_support::TempDir dir;
  const ChildRun run = kill_child_at(dir.path(), GetParam(), Writes::Meta);
  ASSERT_TRUE(run.stopped_at_point);

  TrainingFiles files(dir.path());
  auto read = account_answer(files, "acc");
  ASSERT_TRUE(read) << read.error();
  // With no acknowledgement the first write was in flight, so there may be no meta file yet or
  // already the whole of version 1.
  if (run.acknowledged.empty()) {
    EXPECT_TRUE(read->at("meta").is_null() || read->at("meta").at("version") == 1);
  } else {
    const int version = read->at("meta").at("version").get<int>();
    const int last = *run.acknowledged.rbegin();
    // If version 2 was acknowledged, the file must hold 2 or the 3 in flight. An older version
    // would mean that an acknowledged write was lost.
    EXPECT_TRUE(version == last || version == last + 1) << version;
  }
  ASSERT_TRUE(files.write_meta("acc", json{{"version", 1000}}));
  EXPECT_EQ(account_answer(files, "acc")->at("meta").at("version"), 1000);
}

INSTANTIATE_TEST_SUITE_P(KillPoints, MetaKill,
                         ::testing::Values(KillPoint{"meta:before-replace", 1},
                                           KillPoint{"meta:before-backup", 1},
                                           KillPoint{"meta:before-replace", 3},
                                           KillPoint{"meta:replaced", 2}));

// The name becomes the last part of the test's name, where GoogleTest does not accept spaces or
// punctuation.
struct ReplaceKill {
  const char* name;
  KillPoint kill;
  Writes writes;
};

class AccountReplaceKill : public ::testing::TestWithParam<ReplaceKill> {};

// The sessions and the meta file of one version, never a mix: a crash or a
// full disk part-way through a replace would otherwise hide participants.
TEST_P(AccountReplaceKill, TheOldAccountOrTheNewOneIsWhole) {
  test_support::TempDir dir;
  const fs::path root = TrainingFiles::root_dir(dir.path());
  // The single-user data is wrapped in "primary"; a read hands out what is inside it, as the check
  // further down expects.
  const json legacy = {{"primary", {{"participants", json::array({{{"id", "p-old"}}})}}}};
  if (GetParam().writes == Writes::ReplaceAdoptingLegacy) {
    fs::create_directories(root);
    ASSERT_TRUE(shell::replace_file_atomically(root / kLegacyName, legacy.dump()));
  }
  // Something set aside beside the log before: it stays with the account.
  fs::create_directories(root / "acc");
  ASSERT_TRUE(shell::replace_file_atomically(root / "acc" / "sessions.damaged-1.jsonl", "{bad\n"));
  const ChildRun run = kill_child_at(dir.path(), GetParam().kill, GetParam().writes);
  ASSERT_TRUE(run.stopped_at_point);
  // 0 stands for no acknowledged version. Numbering starts at 1, so last + 1 then names the first
  // write, the one in flight.
  const int last = run.acknowledged.empty() ? 0 : *run.acknowledged.rbegin();

  TrainingFiles files(dir.path());
  auto read = account_answer(files, "acc");
  ASSERT_TRUE(read) << read.error();
  // No meta file means that not even the first replace took hold. Then nothing may have been
  // acknowledged and no sessions may show either.
  if (read->at("meta").is_null()) {
    EXPECT_EQ(last, 0);
    EXPECT_TRUE(read->at("sessions").empty());
    // Not adopted yet: the single-user data is still there to adopt.
    if (GetParam().writes == Writes::ReplaceAdoptingLegacy) {
      EXPECT_EQ(read->at("legacy"), legacy.at("primary"));
    }
  } else {
    const int version = read->at("meta").at("version").get<int>();
    EXPECT_TRUE(version == last || version == last + 1) << version << " after " << last;
    // Sessions are compared with those of the version that the meta file names, which is how a mix
    // of two versions would be found.
    EXPECT_EQ(read->at("sessions"), account_sessions(version));
    // A replace keeps the meta file before it as the backup, so version 3 has 2 beside it. Version
    // 1 has no predecessor to check.
    if (version > 1) {
      auto previous = shell::read_whole_file(root / "acc" / kMetaBackupName);
      ASSERT_TRUE(previous);
      EXPECT_EQ(json::parse(*previous).at("version"), version - 1);
    }
  }
  EXPECT_EQ(shell::read_whole_file(root / "acc" / "sessions.damaged-1.jsonl").value_or(""), "{bad\n");

  // The next replace works and leaves no folder of its own behind.
  ASSERT_TRUE(files.replace_account("acc", account_sessions(2), json{{"version", 1000}},
                                    GetParam().writes == Writes::ReplaceAdoptingLegacy));
  // The sessions of version 2 go with a meta version of 1000 here, which is no conflict: this step
  // checks that the replace works after a crash, not that the marks agree.
  EXPECT_EQ(account_answer(files, "acc")->at("sessions"), account_sessions(2));
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(root)) names.insert(entry.path().filename().string());
  // Present in the adopting cases at most; erasing a name that is not in the set does nothing. Any
  // other entry beside acc would be a leftover of a replace.
  names.erase(kLegacyName);
  EXPECT_EQ(names, std::set<std::string>{"acc"});
}

// "Staged" points stop with the new account prepared, "swapped" points after it was exchanged, so
// both sides of the switch are covered, on the first version and on later ones.
INSTANTIATE_TEST_SUITE_P(
    KillPoints, AccountReplaceKill,
    ::testing::Values(ReplaceKill{"BeforeTheFirst", {"replace:before-log", 1}, Writes::Replace},
                      ReplaceKill{"FirstStaged", {"replace:staged", 1}, Writes::Replace},
                      ReplaceKill{"ThirdStaged", {"replace:staged", 3}, Writes::Replace},
                      ReplaceKill{"FirstSwapped", {"replace:swapped", 1}, Writes::Replace},
                      ReplaceKill{"FourthSwapped", {"replace:swapped", 4}, Writes::Replace},
                      ReplaceKill{"AdoptingStaged", {"replace:staged", 1}, Writes::ReplaceAdoptingLegacy},
                      ReplaceKill{"AdoptingSwapped", {"replace:swapped", 2}, Writes::ReplaceAdoptingLegacy}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app
