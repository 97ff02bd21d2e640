/*
 * Keeps one JSON object in memory under a mutex and moves it to and from disk whole. Callers
 * change the memory with set, erase, clear or reset; the disk is written only by save and read
 * only by reload, so a new object holds just its defaults. Disk work runs with the mutex released,
 * and saves that arrive during a write share the next one.
 */
#include "shell/store_file.hpp"

#include <system_error>

#include "shell/file_io.hpp"
#include "shell/json_text.hpp"

namespace shell {
namespace fs = std::filesystem;

// Defaults that are not an object count as empty. data_ copies the member defaults_, which is
// declared before it, because the parameter may have been moved from by then.
StoreFile::StoreFile(fs::path path, json defaults, std::optional<std::chrono::milliseconds> auto_save)
    : path_(std::move(path)),
      defaults_(defaults.is_object() ? std::move(defaults) : json::object()),
      auto_save_(auto_save),
      data_(defaults_) {}

Result<void> StoreFile::reload() {
  json loaded = defaults_;
  std::error_code ec;
  const auto status = fs::status(path_, ec);
  // Tested before ec, since a missing file is no failure: the defaults stand.
  if (status.type() != fs::file_type::not_found) {
    if (ec) return fail("cannot read store file " + path_.string() + ": " + ec.message());
    auto text = read_whole_file(path_);
    if (!text) return fail("cannot read store file " + path_.string() + ": " + text.error());
    auto parsed = parse_json(*text);
    if (!parsed)
      return fail("store file " + path_.string() + " is damaged (not valid JSON): " + parsed.error());
    if (!parsed->is_object()) return fail("store file " + path_.string() + " is damaged (not a JSON object)");
    // Overlays top-level members only: defaults {a:1, b:{x:1}} and a file {b:{y:2}} give {a:1,
    // b:{y:2}}.
    for (auto& [key, value] : parsed->items()) loaded[key] = std::move(value);
  }
  std::lock_guard lock(mutex_);
  data_ = std::move(loaded);
  return {};
}

Result<void> StoreFile::save() {
  std::unique_lock lock(mutex_);
  // A write already running took its text before this call, so it does not count. With write 4
  // running, needed is 5: the caller sleeps through 4, then starts 5 itself or shares the result
  // of whoever did.
  const std::uint64_t needed = writes_started_ + 1;
  for (;;) {
    if (writes_finished_ >= needed) return last_write_;
    if (writing_) {
      write_done_.wait(lock);
      continue;
    }
    writing_ = true;
    const std::uint64_t number = ++writes_started_;
    Result<std::string> text;
    // dump throws on strings that are not valid UTF-8. If that escaped, writing_ would stay true
    // and later saves would wait for good.
    try {
      text = data_.dump(2);
    } catch (const json::exception& e) {
      text = fail(std::string("cannot encode store file: ") + e.what());
    }
    lock.unlock();
    Result<void> written;
    if (!text) {
      written = fail(text.error());
    } else {
      if (auto made = create_directories_durably(path_.parent_path()); !made) {
        written = fail("cannot write store file " + path_.string() + ": " + made.error());
      } else if (auto r = replace_file_atomically(path_, *text); !r) {
        written = fail("cannot write store file " + path_.string() + ": " + r.error());
      }
    }
    lock.lock();
    writing_ = false;
    writes_finished_ = number;
    last_write_ = written;
    write_done_.notify_all();
  }
}

// The flag tells a stored null from a missing key.
std::pair<json, bool> StoreFile::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = data_.find(key);
  if (it == data_.end()) return {nullptr, false};
  return {*it, true};
}

void StoreFile::set(const std::string& key, json value) {
  std::lock_guard lock(mutex_);
  data_[key] = std::move(value);
}

bool StoreFile::has(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return data_.contains(key);
}

bool StoreFile::erase(const std::string& key) {
  std::lock_guard lock(mutex_);
  return data_.erase(key) > 0;
}

// Drops the default keys too, but a later reload starts from the defaults and brings them back.
void StoreFile::clear() {
  std::lock_guard lock(mutex_);
  data_ = json::object();
}

void StoreFile::reset() {
  std::lock_guard lock(mutex_);
  data_ = defaults_;
}

json StoreFile::keys() const {
  std::lock_guard lock(mutex_);
  json out = json::array();
  for (const auto& [key, value] : data_.items()) out.push_back(key);
  return out;
}

json StoreFile::values() const {
  std::lock_guard lock(mutex_);
  json out = json::array();
  for (const auto& [key, value] : data_.items()) out.push_back(value);
  return out;
}

json StoreFile::entries() const {
  std::lock_guard lock(mutex_);
  json out = json::array();
  for (const auto& [key, value] : data_.items()) out.push_back(json::array({key, value}));
  return out;
}

std::size_t StoreFile::length() const {
  std::lock_guard lock(mutex_);
  return data_.size();
}

}  // namespace shell
