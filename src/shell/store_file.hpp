#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "shell/json.hpp"
#include "shell/result.hpp"

namespace shell {

// One key-value store file: a JSON object held in memory and written whole,
// two-space indented, through a temp file and a rename. Thread-safe; the
// lock guards the memory only, file I/O happens outside it.
class StoreFile {
 public:
  StoreFile(std::filesystem::path path, json defaults, std::optional<std::chrono::milliseconds> auto_save);

  const std::filesystem::path& path() const { return path_; }
  std::optional<std::chrono::milliseconds> auto_save() const { return auto_save_; }

  // Replaces the memory with the defaults overlaid by the file's members. A
  // missing file gives the defaults; a file that exists but cannot be read
  // or is not a JSON object is an error and leaves the memory as it was.
  Result<void> reload();
  // Writes what the memory holds when called (or something newer).
  Result<void> save();

  std::pair<json, bool> get(const std::string& key) const;
  void set(const std::string& key, json value);
  bool has(const std::string& key) const;
  bool erase(const std::string& key);
  void clear();
  void reset();  // back to the defaults
  json keys() const;
  json values() const;
  json entries() const;
  std::size_t length() const;

 private:
  const std::filesystem::path path_;
  const json defaults_;
  const std::optional<std::chrono::milliseconds> auto_save_;

  mutable std::mutex mutex_;
  std::condition_variable write_done_;
  json data_ = json::object();
  // Writes are numbered and run one at a time; a save waits for the first
  // write that started after it was called.
  std::uint64_t writes_started_ = 0;
  std::uint64_t writes_finished_ = 0;
  bool writing_ = false;
  Result<void> last_write_;
};

}  // namespace shell
