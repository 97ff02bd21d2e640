#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/strand.hpp>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "app/training_read_ahead.hpp"
#include "shell/invoke.hpp"

namespace app {

// What the training-data commands share: the outcome of the start-up
// migration, and one strand per account so that the file operations of an
// account run one after another (on the runtime's workers, never the main
// thread) while different accounts proceed side by side.
class TrainingStoreState {
 public:
  // A legacy store that could not be migrated; every read reports it.
  explicit TrainingStoreState(std::optional<std::string> migration_error = std::nullopt,
                              bool legacy_damaged = false);

  const std::optional<std::string>& migration_error() const { return migration_error_; }
  // True once: the first read after a migration that found the legacy
  // single-user value damaged reports it.
  bool take_legacy_damaged() { return legacy_damaged_.exchange(false); }
  // True when no rebuild of the account's summary was running: the caller starts one.
  bool begin_summary_rebuild(const std::string& account_id);
  void end_summary_rebuild(const std::string& account_id);
  bool summary_rebuilding(const std::string& account_id);
  // How many rebuilds of the account's summary ended in this run, made current or not.
  int summary_rebuilds_ended(const std::string& account_id);
  asio::strand<asio::any_io_executor> strand_for(const std::string& account_id,
                                                 const asio::any_io_executor& executor);
  TrainingReadAhead& read_ahead() { return read_ahead_; }

 private:
  const std::optional<std::string> migration_error_;
  std::atomic<bool> legacy_damaged_;
  std::mutex mutex_;  // guards the map only
  std::map<std::string, asio::strand<asio::any_io_executor>> strands_;
  std::set<std::string> rebuilding_;
  std::map<std::string, int> rebuilds_ended_;
  TrainingReadAhead read_ahead_;
};

// read_training_account {accountId}
void read_training_account(shell::Invoke& invoke);
// read_training_sessions {accountId, beforeByte?, afterByte?, limit?, participantId?, task?, levelRounds?}:
// {sessions (newest first), nextBefore} from the log's end (read_newest_first)
void read_training_sessions(shell::Invoke& invoke);
// append_training_session {accountId, session, digest?}: answered after the read-back check; the
// digest (the page's object) extends the digests file when that covered the log up to the session
void append_training_session(shell::Invoke& invoke);
// read_training_digests {accountId, version, from?}: {digests} in file order when the digests file
// holds that version and covers the log as it is, else {digests: null}; with `from` (log bytes) only
// the digests from the last line written for a log of that length on, null when there is none
void read_training_digests(shell::Invoke& invoke);
// write_training_digests {accountId, version, logBytes, digests}: {written}, false (nothing
// written) when the log is not logBytes long
void write_training_digests(shell::Invoke& invoke);
// read_training_checkpoint {accountId, version}: {checkpoint: {to, value}} when the checkpoint file
// holds that version and the log is at least `to` bytes long, else {checkpoint: null}
void read_training_checkpoint(shell::Invoke& invoke);
// write_training_checkpoint {accountId, version, logBytes, value}: {written}, false (nothing
// written) when the log is shorter than logBytes
void write_training_checkpoint(shell::Invoke& invoke);
// write_training_meta {accountId, meta}
void write_training_meta(shell::Invoke& invoke);
// replace_training_account {accountId, sessions, meta, adoptLegacy}
void replace_training_account(shell::Invoke& invoke);
// read_training_summary {accountId}: {current: true, figures, levels, levelRounds, meta} from the summary
// beside the log, or {current: false, rebuilding, rebuildsEnded} while it is being rebuilt from the log
// (rebuildsEnded: the rebuilds of this run that had ended before the answer)
void read_training_summary(shell::Invoke& invoke);
// locate_training_since {accountId, since (ms)}: {current: true, fromByte, logBytes},
// the bytes of the log that hold every record started at or after `since`
// (read them with read_training_sessions), or {current: false} as above
void locate_training_since(shell::Invoke& invoke);

}  // namespace app
