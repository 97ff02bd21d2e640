#include "shell/file_io.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "support/temp_dir.hpp"

namespace {
namespace fs = std::filesystem;

std::string contents_of(const fs::path& p) { return shell::read_whole_file(p).value_or("<missing>"); }

std::size_t open_descriptors() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

#if defined(__x86_64__)
// One system call of the traced child: its number, whether the stop is
// before or after the kernel ran it, and for an fsync the file it flushes.
struct Syscall {
  long number;
  bool after;
  std::string fsync_path;
};

// Runs `body` in a forked child stopped at every system call. `kill_at`
// sees each stop and may answer true: the child is then SIGKILLed right
// there, as a crash or a power cut would stop the program. Returns the stops
// seen up to the end.
std::vector<Syscall> run_traced(const std::function<void()>& body,
                                const std::function<bool(const std::vector<Syscall>&)>& kill_at) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::raise(SIGSTOP);
    body();
    ::_exit(0);
  }
  std::vector<Syscall> seen;
  int status = 0;
  ::waitpid(child, &status, 0);
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  bool in_call = false;
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr) != 0) break;
    if (::waitpid(child, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (!WIFSTOPPED(status) || WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
    user_regs_struct regs{};
    ::ptrace(PTRACE_GETREGS, child, nullptr, &regs);
    Syscall call{static_cast<long>(regs.orig_rax), in_call, {}};
    in_call = !in_call;
    if (call.number == SYS_fsync && !call.after) {
      std::error_code ec;
      call.fsync_path =
          fs::read_symlink("/proc/" + std::to_string(child) + "/fd/" + std::to_string(regs.rdi), ec);
    }
    seen.push_back(call);
    if (kill_at(seen)) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
  }
  return seen;
}

int count(const std::vector<Syscall>& seen, long number, bool after) {
  int n = 0;
  for (const auto& s : seen) n += s.number == number && s.after == after;
  return n;
}

bool is_rename(long number) {
  return number == SYS_rename || number == SYS_renameat || number == SYS_renameat2;
}

// A crash at any point of a replacement leaves the old file or the new one,
// whole; once the rename has returned it is the new one.
TEST(ReplaceFileAtomically, AKillAtAnyStepLeavesTheOldOrTheNewFileWhole) {
  const std::string old_text(3 << 20, 'o');
  const std::string new_text(5 << 20, 'n');
  const struct Point {
    const char* what;
    long number;  // 0: a rename of any kind
    int occurrence;
    bool after;
    bool expect_new;
  } points[] = {
      {"creating the temp file", SYS_openat, 1, false, false},
      {"after creating the temp file", SYS_openat, 1, true, false},
      {"writing", SYS_write, 1, false, false},
      {"after writing", SYS_write, 1, true, false},
      {"flushing the file", SYS_fsync, 1, false, false},
      {"closing the file", SYS_close, 1, false, false},
      {"renaming", 0, 1, false, false},
      {"after renaming", 0, 1, true, true},
      {"flushing the folder", SYS_fsync, 2, false, true},
      {"after flushing the folder", SYS_fsync, 2, true, true},
  };
  for (const auto& point : points) {
    test_support::TempDir dir;
    const fs::path target = dir.path() / "data.json";
    ASSERT_TRUE(shell::replace_file_atomically(target, old_text));
    bool killed = false;
    run_traced([&] { (void)shell::replace_file_atomically(target, new_text); },
               [&](const std::vector<Syscall>& seen) {
                 const auto& last = seen.back();
                 const bool match = point.number == 0 ? is_rename(last.number) : last.number == point.number;
                 if (!match || last.after != point.after) return false;
                 int n = 0;
                 for (const auto& s : seen)
                   n += (point.number == 0 ? is_rename(s.number) : s.number == point.number) &&
                        s.after == point.after;
                 killed = n == point.occurrence;
                 return killed;
               });
    EXPECT_TRUE(killed) << point.what << ": the child never got there";
    const std::string found = contents_of(target);
    EXPECT_TRUE(found == (point.expect_new ? new_text : old_text))
        << point.what << ": found " << found.size() << " bytes starting " << found.substr(0, 8);
  }
}

// The order that makes the replacement durable: the file is flushed before
// the rename, the folder after it, and every new folder once its entry is made.
TEST(ReplaceFileAtomically, FlushesTheFileThenTheFolderAndEveryNewFolder) {
  test_support::TempDir dir;
  const fs::path folder = dir.path() / "a" / "b";
  const fs::path target = folder / "data.json";
  std::vector<Syscall> seen = run_traced(
      [&] {
        if (shell::create_directories_durably(folder) && shell::replace_file_atomically(target, "new"))
          ::_exit(0);
        ::_exit(1);
      },
      [](const std::vector<Syscall>&) { return false; });
  EXPECT_EQ(contents_of(target), "new");
  std::vector<std::string> flushed;
  int rename_at = -1;
  for (const auto& s : seen) {
    if (s.number == SYS_fsync && !s.after) flushed.push_back(s.fsync_path);
    if (is_rename(s.number) && !s.after) rename_at = static_cast<int>(flushed.size());
  }
  ASSERT_GE(rename_at, 1);
  // Folders: the parent of each new one, after its mkdir.
  EXPECT_NE(std::find(flushed.begin(), flushed.begin() + rename_at, dir.path().string()),
            flushed.begin() + rename_at);
  EXPECT_NE(std::find(flushed.begin(), flushed.begin() + rename_at, (dir.path() / "a").string()),
            flushed.begin() + rename_at);
  // The temp file just before the rename, the target's folder after it.
  EXPECT_NE(flushed[rename_at - 1].find(".data.json.tmp-"), std::string::npos) << flushed[rename_at - 1];
  ASSERT_EQ(flushed.size(), static_cast<std::size_t>(rename_at) + 1);
  EXPECT_EQ(flushed.back(), folder.string());
  EXPECT_EQ(count(seen, SYS_fsync, true), static_cast<int>(flushed.size()));
}
#endif

TEST(ReplaceFileAtomically, FailuresLeaveTheOldFileNoTempAndNoOpenDescriptor) {
  test_support::TempDir dir;
  const std::size_t descriptors = open_descriptors();
  // A non-empty folder in the way: the rename fails after the write.
  fs::create_directories(dir.path() / "blocked" / "inner");
  auto renamed = shell::replace_file_atomically(dir.path() / "blocked", "x");
  ASSERT_FALSE(renamed);
  EXPECT_NE(renamed.error().find("(os error"), std::string::npos) << renamed.error();
  // No folder: the temp file cannot be created.
  EXPECT_FALSE(shell::replace_file_atomically(dir.path() / "missing" / "f", "x"));
  EXPECT_EQ(open_descriptors(), descriptors);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"blocked"});
}

TEST(ReplaceFileThrough, NamesTheStepThatFailedAndKeepsTheTemp) {
  test_support::TempDir dir;
  const fs::path staged = dir.path() / "s.json.staged";
  fs::create_directories(dir.path() / "s.json" / "inner");
  auto commit = shell::replace_file_through(dir.path() / "s.json", staged, "[1]");
  ASSERT_FALSE(commit);
  EXPECT_EQ(commit.error().step, shell::ReplaceStep::commit);
  EXPECT_EQ(contents_of(staged), "[1]");

  auto write = shell::replace_file_through(dir.path() / "t.json", dir.path() / "nowhere" / "t.staged", "[1]");
  ASSERT_FALSE(write);
  EXPECT_EQ(write.error().step, shell::ReplaceStep::write);

  ASSERT_TRUE(shell::replace_file_through(dir.path() / "u.json", dir.path() / "u.json.staged", "[2]"));
  EXPECT_EQ(contents_of(dir.path() / "u.json"), "[2]");
  EXPECT_FALSE(fs::exists(dir.path() / "u.json.staged"));
}

TEST(CreateDirectoriesDurably, MakesMissingFoldersAndRefusesAFileInTheWay) {
  test_support::TempDir dir;
  ASSERT_TRUE(shell::create_directories_durably(dir.path() / "x" / "y" / "z"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "x" / "y" / "z"));
  EXPECT_TRUE(shell::create_directories_durably(dir.path() / "x"));  // existing is fine
  ASSERT_TRUE(shell::replace_file_atomically(dir.path() / "file", "x"));
  EXPECT_FALSE(shell::create_directories_durably(dir.path() / "file" / "sub"));
}

}  // namespace
