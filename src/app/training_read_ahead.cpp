/*
 * Reads and encodes one page of an account's log on another thread, so that it is ready when asked
 * for. A chain begins with start_after, and each successful take starts the page that follows. The
 * mutex covers just the exchange of the stored future and its key; waiting for a result happens
 * outside it.
 */
#include "app/training_read_ahead.hpp"

#include <cstdint>
#include <utility>

namespace app {

TrainingReadAhead::~TrainingReadAhead() {
  // A read still running holds the files by value; let it finish before the members go.
  if (ahead_.valid()) ahead_.wait();
}

std::optional<TrainingReadAhead::Stamp> TrainingReadAhead::stamp_of(const TrainingFiles& files,
                                                                    const std::string& account_id) {
  auto path = files.log_path(account_id);
  struct stat st {};
  if (!path || ::stat(path->c_str(), &st) != 0) return std::nullopt;
  return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// Two missing stamps do not match, so a log that could not be examined is not taken for an
// unchanged one.
bool TrainingReadAhead::same(const std::optional<Stamp>& a, const std::optional<Stamp>& b) {
  return a && b && a->device == b->device && a->inode == b->inode && a->size == b->size &&
         a->modified.tv_sec == b->modified.tv_sec && a->modified.tv_nsec == b->modified.tv_nsec;
}

// The next page keeps the size bound but may not repair, so reading ahead leaves the log
// untouched; a damaged or torn page ends with no answer, and the caller has to read it itself.
std::optional<TrainingFiles::LogPage> TrainingReadAhead::page_after(const TrainingFiles::LogPage& page,
                                                                    const shell::json& answer) {
  const auto next_byte = answer.value("nextByte", shell::json());
  const auto next_line = answer.value("nextLine", shell::json());
  // Both members are null at the log's end and absent from an unpaged answer, so either case gives
  // no next page.
  if (!next_byte.is_number_unsigned() || !next_line.is_number_unsigned()) return std::nullopt;
  return TrainingFiles::LogPage{next_byte.get<std::uint64_t>(), next_line.get<std::uint64_t>(),
                                page.max_bytes, false};
}

void TrainingReadAhead::start_after(const TrainingFiles& files, const std::string& account_id,
                                    const TrainingFiles::LogPage& page, const shell::json& answer) {
  if (auto next = page_after(page, answer)) start(files, account_id, *next);
}

void TrainingReadAhead::start(const TrainingFiles& files, const std::string& account_id,
                              const TrainingFiles::LogPage& page) {
  auto read = std::async(std::launch::async, [files, account_id, page] {
    Ahead ahead;
    // Taken before the read: an append during it changes the size, and take then finds a different
    // stamp and discards the page.
    ahead.stamp = stamp_of(files, account_id);
    if (!ahead.stamp) return ahead;
    auto lines = files.read_account_lines(account_id, page);
    if (!lines) return ahead;
    ahead.answer = encode_account_lines(*lines);
    ahead.next = page_after(page, lines->answer);
    return ahead;
  });
  // Declared before the lock, so a read dropped unused is waited for after the lock is let go.
  std::shared_future<Ahead> previous;
  std::lock_guard lock(mutex_);
  previous = std::exchange(ahead_, read.share());
  account_id_ = account_id;
  page_ = page;
}

std::optional<std::string> TrainingReadAhead::take(const TrainingFiles& files, const std::string& account_id,
                                                   const TrainingFiles::LogPage& page) {
  std::shared_future<Ahead> ahead;
  {
    std::lock_guard lock(mutex_);
    if (!ahead_.valid() || account_id_ != account_id || page_.from_byte != page.from_byte ||
        page_.from_line != page.from_line || page_.max_bytes != page.max_bytes)
      return std::nullopt;
    // Moved out under the lock, so two callers cannot receive the same page. It is gone even if
    // the stamp check below fails; a request for another page, by contrast, leaves it stored.
    ahead = std::exchange(ahead_, {});
  }
  const Ahead& read = ahead.get();
  if (!read.answer || !same(read.stamp, stamp_of(files, account_id))) return std::nullopt;
  if (read.next) start(files, account_id, *read.next);
  return read.answer;
}

}  // namespace app
