#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "shell/invoke.hpp"
#include "shell/store_file.hpp"

namespace shell {

// Saves stores a while after their last change (debounced), on a thread of
// its own. Pending saves are written when it is destroyed.
class AutoSaver {
 public:
  AutoSaver();
  ~AutoSaver();
  AutoSaver(const AutoSaver&) = delete;
  AutoSaver& operator=(const AutoSaver&) = delete;

  void schedule(const std::shared_ptr<StoreFile>& file, std::chrono::milliseconds delay);
  // Writes the file now if a save of it is pending.
  void flush(const std::shared_ptr<StoreFile>& file);
  // Forgets a pending save (an explicit save is about to write the same data).
  void cancel(const std::shared_ptr<StoreFile>& file);
  void flush_all();

 private:
  void run(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::map<StoreFile*, std::pair<std::chrono::steady_clock::time_point, std::shared_ptr<StoreFile>>> pending_;
  std::uint64_t generation_ = 0;  // bumped by every schedule, to wake the thread
  std::jthread thread_;
};

// The open store files of one application, by resource id. Store paths are
// relative to the data folder and may not leave it.
class StoreCollection {
 public:
  explicit StoreCollection(std::filesystem::path data_dir);

  Result<std::uint64_t> load(const std::string& path, json defaults,
                             std::optional<std::chrono::milliseconds> auto_save);
  std::optional<std::uint64_t> find(const std::string& path) const;
  Result<std::shared_ptr<StoreFile>> get(std::uint64_t rid) const;
  // Forgets the resource after writing a pending automatic save.
  bool close(std::uint64_t rid);
  void changed(const std::shared_ptr<StoreFile>& file);
  // An explicit save covers every change so far: no automatic save follows it.
  void saving(const std::shared_ptr<StoreFile>& file) { saver_.cancel(file); }
  void flush_all() { saver_.flush_all(); }

 private:
  Result<std::filesystem::path> resolve(const std::string& path) const;

  const std::filesystem::path data_dir_;
  mutable std::mutex mutex_;
  std::map<std::filesystem::path, std::uint64_t> by_path_;
  std::map<std::uint64_t, std::shared_ptr<StoreFile>> by_rid_;
  std::uint64_t next_rid_ = 1;
  AutoSaver saver_;
};

// The app's collection, kept in app.states (created on first use).
std::shared_ptr<StoreCollection> store_collection(const AppHandle& app);

// Handles "plugin:store|COMMAND".
void store_command(std::string_view command, Invoke& invoke);

// Writes every pending automatic save of the app's stores (call at exit).
void flush_stores(const AppHandle& app);

}  // namespace shell
