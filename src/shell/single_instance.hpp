#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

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

// Takes the lock, or asks the running program to show itself. When that
// program does not answer within `answer_wait` (it may be closing), waits up
// to `lock_wait` for its lock instead. Fails when neither happens.
Result<InstanceClaim> claim_instance(const std::filesystem::path& data_dir,
                                     std::chrono::milliseconds answer_wait = std::chrono::milliseconds(3000),
                                     std::chrono::milliseconds lock_wait = std::chrono::milliseconds(15000));

// The name prefix of present requests inside the data folder.
inline constexpr const char* kPresentRequestPrefix = ".present-request-";

}  // namespace shell
