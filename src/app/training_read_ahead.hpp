#pragma once
#include <sys/stat.h>

#include <future>
#include <mutex>
#include <optional>
#include <string>

#include "app/training_store.hpp"

namespace app {

// The next page of an account's paged read, read while the page before it
// crosses to the page and is parsed there: the host's checking of a page and
// the page's handling of the one before run side by side instead of in turn.
// One page is kept at a time; it is handed out only for the same page of the
// same account, and only while the log is the file it was read from, unchanged
// since before the read began (the store only appends to or replaces a log).
class TrainingReadAhead {
 public:
  ~TrainingReadAhead();
  // Starts reading the page after `page`, whose answer is `answer` (none when
  // that was the log's last), dropping any page read before.
  void start_after(const TrainingFiles& files, const std::string& account_id,
                   const TrainingFiles::LogPage& page, const shell::json& answer);
  // The encoded answer for `page` when it was read ahead and still holds (the
  // page after it is then read ahead in turn); nothing otherwise.
  std::optional<std::string> take(const TrainingFiles& files, const std::string& account_id,
                                  const TrainingFiles::LogPage& page);

 private:
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
  };
  struct Ahead {
    std::optional<Stamp> stamp;  // the log as it was before the read began
    std::optional<std::string> answer;
    std::optional<TrainingFiles::LogPage> next;  // the page after it (none at the log's end)
  };
  // The page an answer to `page` points on to; none at the log's end.
  static std::optional<TrainingFiles::LogPage> page_after(const TrainingFiles::LogPage& page,
                                                          const shell::json& answer);
  void start(const TrainingFiles& files, const std::string& account_id, const TrainingFiles::LogPage& page);
  static std::optional<Stamp> stamp_of(const TrainingFiles& files, const std::string& account_id);
  static bool same(const std::optional<Stamp>& a, const std::optional<Stamp>& b);

  std::mutex mutex_;  // guards the members below, never held while waiting on a read
  std::string account_id_;
  TrainingFiles::LogPage page_;
  std::shared_future<Ahead> ahead_;
};

}  // namespace app
