#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "shell/result.hpp"

typedef struct _GtkWindow GtkWindow;

namespace shell {

// One running program per data folder: two would overwrite each other's files.
// The first holds an exclusive lock on <data>/.instance.lock for its whole
// life. A later start drops a request file into the data folder, which the
// first answers by bringing its window to the front and deleting the file.
class InstanceLock {
 public:
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  const std::filesystem::path& data_dir() const { return data_dir_; }

  // Starts answering present requests with `window` (main thread; once).
  void watch_present_requests(GtkWindow* window);

 private:
  friend struct InstanceLockAccess;
  InstanceLock(std::filesystem::path data_dir, int fd);

 public:
  struct Watch;  // what the signal handlers see

 private:
  std::filesystem::path data_dir_;
  int fd_;
  std::unique_ptr<Watch> watch_;
};

enum class InstanceStart { First, Presented };

struct InstanceClaim {
  InstanceStart start = InstanceStart::First;
  std::unique_ptr<InstanceLock> lock;  // set for First
};

// Why a start cannot run: another program holds the lock and neither came to
// the front nor ended, or the lock cannot be taken at all (a file system
// without locks, say a network folder without its lock service).
enum class InstanceProblem { NotAnswering, CannotLock };

struct InstanceFailure {
  InstanceProblem problem;
  std::string message;  // for the log: what failed, with the system's reason
};

struct InstanceWaits {
  std::chrono::milliseconds answer{3000};  // for the running program to come to the front
  std::chrono::milliseconds lock{15000};   // then for it to end
};

// Takes the lock, or asks the running program to show itself. When that
// program does not answer within `waits.answer` (it may be closing), waits up
// to `waits.lock` for its lock instead. Fails when neither happens.
std::expected<InstanceClaim, InstanceFailure> claim_instance(const std::filesystem::path& data_dir,
                                                             InstanceWaits waits = {});

// The name prefix of present requests inside the data folder.
inline constexpr const char* kPresentRequestPrefix = ".present-request-";

}  // namespace shell
