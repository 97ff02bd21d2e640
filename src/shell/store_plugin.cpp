/*
 * Serves the store commands: store_command finds the app's collection, run_command checks the
 * arguments and works on the store file named by a resource id, and the result goes back through
 * the invoke's responder. load comes first, as it hands out the id that the other commands need,
 * apart from get_store, which looks up an id already given. A change restarts the file's save
 * timer, and one thread per collection writes the files whose time has come. Collection and saver
 * each guard their maps with a mutex of their own and do file I/O outside it.
 */
#include "shell/store_plugin.hpp"

#include <cstdio>

#include "shell/answer.hpp"
#include "shell/args.hpp"

namespace shell {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// ---- AutoSaver

AutoSaver::AutoSaver() : thread_([this](std::stop_token stop) { run(stop); }) {}

// The thread may stop with saves still pending. It is joined first, so that a write it has begun
// is finished and flush_all then handles what is left with no one else taking entries.
AutoSaver::~AutoSaver() {
  thread_.request_stop();
  changed_.notify_all();
  thread_.join();
  flush_all();
}

void AutoSaver::schedule(const std::shared_ptr<StoreFile>& file, std::chrono::milliseconds delay) {
  {
    std::lock_guard lock(mutex_);
    // Replaces the file's earlier deadline: with a delay of 100 ms, changes at 0 and 60 ms give
    // one save at 160 ms. The raw pointer serves as key only; the shared pointer beside it keeps
    // the file alive, so its address cannot be reused while the entry exists.
    pending_[file.get()] = {std::chrono::steady_clock::now() + delay, file};
    ++generation_;
  }
  changed_.notify_all();
}

void AutoSaver::flush(const std::shared_ptr<StoreFile>& file) {
  bool due = false;
  {
    std::lock_guard lock(mutex_);
    // Taking the entry out under the lock decides who writes: the thread can no longer pick it up,
    // and a file with nothing pending is not written.
    due = pending_.erase(file.get()) > 0;
  }
  if (due) {
    if (auto r = file->save(); !r) std::fprintf(stderr, "store: %s\n", r.error().c_str());
  }
}

void AutoSaver::cancel(const std::shared_ptr<StoreFile>& file) {
  std::lock_guard lock(mutex_);
  pending_.erase(file.get());
}

void AutoSaver::flush_all() {
  decltype(pending_) due;
  {
    std::lock_guard lock(mutex_);
    // Empties the map in one step, so the saves below run without the lock and changes made
    // meanwhile are scheduled afresh.
    due.swap(pending_);
  }
  for (auto& [key, entry] : due) {
    if (auto r = entry.second->save(); !r) std::fprintf(stderr, "store: %s\n", r.error().c_str());
  }
}

// Works with the lock held, except while waiting or saving. Each pass looks at the map anew, since
// entries may have been added, moved or removed whenever the lock was free.
void AutoSaver::run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (pending_.empty()) {
      changed_.wait(lock, stop, [&] { return !pending_.empty(); });
      continue;
    }
    auto next = pending_.begin();
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
      if (it->second.first < next->second.first) next = it;
    }
    if (next->second.first > std::chrono::steady_clock::now()) {
      // Copied, because the entry may be replaced or erased during the wait.
      const auto deadline = next->second.first;
      const auto seen = generation_;
      // Ends at the deadline, at a stop, or when schedule bumps the generation, as the new entry
      // may be due sooner. A cancel does not wake it: the thread then wakes at the old deadline,
      // finds nothing due and waits again.
      changed_.wait_until(lock, stop, deadline, [&] { return generation_ != seen; });
      continue;
    }
    auto file = std::move(next->second.second);
    // Erased before the save, not after: a change made during the write then adds a new entry and
    // gets a save of its own.
    pending_.erase(next);
    lock.unlock();
    if (auto r = file->save(); !r) std::fprintf(stderr, "store: %s\n", r.error().c_str());
    lock.lock();
  }
}

// ---- StoreCollection

StoreCollection::StoreCollection(fs::path data_dir) : data_dir_(std::move(data_dir)) {}

// Checks the path by its text and joins it to the data folder. Normalizing makes "./a.json" and
// "a.json" the same key, so both spellings open one store and not two that overwrite each other.
Result<fs::path> StoreCollection::resolve(const std::string& path) const {
  if (data_dir_.empty()) return fail("the application data folder is not known");
  const fs::path relative(path);
  if (path.empty() || relative.is_absolute() || path.find('\0') != std::string::npos) {
    return fail("store path must be a file name inside the application data folder: " + path);
  }
  for (const auto& part : relative) {
    // Refused wherever it stands, even in "a/../b.json", which would stay inside the folder.
    if (part == "..") return fail("store path must not leave the application data folder: " + path);
  }
  const fs::path normal = relative.lexically_normal();
  // Catches paths such as "." and "sub/", which name a folder.
  if (normal.empty() || normal == "." || !normal.has_filename()) {
    return fail("store path must name a file: " + path);
  }
  return data_dir_ / normal;
}

// Gives the id of a store that is already open, in which case the new defaults and auto_save are
// ignored. Otherwise the file is read first and registered only if that worked, so a damaged file
// gets no id.
Result<std::uint64_t> StoreCollection::load(const std::string& path, json defaults,
                                            std::optional<std::chrono::milliseconds> auto_save) {
  auto full = resolve(path);
  if (!full) return fail(full.error());
  {
    std::lock_guard lock(mutex_);
    if (auto it = by_path_.find(*full); it != by_path_.end()) return it->second;
  }
  auto file = std::make_shared<StoreFile>(*full, std::move(defaults), auto_save);
  if (auto loaded = file->reload(); !loaded) return fail(loaded.error());
  std::lock_guard lock(mutex_);
  // Another load of the same file may have won the race while this one read it.
  if (auto it = by_path_.find(*full); it != by_path_.end()) return it->second;
  // Both maps change together under the lock, here and in close. Ids count up from 1 and are not
  // reused, so the id of a closed store stays invalid.
  const std::uint64_t rid = next_rid_++;
  by_path_[*full] = rid;
  by_rid_[rid] = std::move(file);
  return rid;
}

// A path that resolve refuses counts as not open.
std::optional<std::uint64_t> StoreCollection::find(const std::string& path) const {
  auto full = resolve(path);
  if (!full) return std::nullopt;
  std::lock_guard lock(mutex_);
  if (auto it = by_path_.find(*full); it != by_path_.end()) return it->second;
  return std::nullopt;
}

Result<std::shared_ptr<StoreFile>> StoreCollection::get(std::uint64_t rid) const {
  std::lock_guard lock(mutex_);
  if (auto it = by_rid_.find(rid); it != by_rid_.end()) return it->second;
  return fail("store resource id " + std::to_string(rid) + " is invalid");
}

bool StoreCollection::close(std::uint64_t rid) {
  std::shared_ptr<StoreFile> file;
  {
    std::lock_guard lock(mutex_);
    auto it = by_rid_.find(rid);
    if (it == by_rid_.end()) return false;
    file = std::move(it->second);
    by_rid_.erase(it);
    by_path_.erase(file->path());
  }
  // Runs after the lock is released, so that a slow write does not hold up the other stores. The
  // local pointer keeps the file alive until then.
  saver_.flush(file);
  return true;
}

void StoreCollection::changed(const std::shared_ptr<StoreFile>& file) {
  // Without a delay the store is written only by an explicit save.
  if (auto delay = file->auto_save()) saver_.schedule(file, *delay);
}

// ---- Commands

namespace {

// `autoSave`: true (the default) saves 100 ms after the last change, a
// number is that debounce in milliseconds, false never saves on its own.
Result<std::optional<std::chrono::milliseconds>> auto_save_option(const Invoke& invoke, const json& options) {
  auto it = options.find("autoSave");
  if (it == options.end() || it->is_null()) return std::optional(100ms);
  // The inner empty optional means "no automatic save"; a failure is the outer Result's business.
  if (it->is_boolean()) return it->get<bool>() ? std::optional(100ms) : std::nullopt;
  // The range is checked before the cast, which would be undefined for a double too large for the
  // integer. Fractions are cut off: 250.9 becomes 250 ms.
  if (it->is_number() && it->get<double>() >= 0 && it->get<double>() <= 86'400'000) {
    return std::optional(std::chrono::milliseconds(static_cast<std::int64_t>(it->get<double>())));
  }
  return fail(arg_type_error(invoke, "options.autoSave", "expected a boolean or a delay in milliseconds"));
}

Result<json> load(Invoke& invoke, StoreCollection& stores) {
  auto path = required_arg<std::string>(invoke, "path");
  if (!path) return fail(path.error());
  auto options = optional_arg<json>(invoke, "options");
  if (!options) return fail(options.error());
  const json opts = options->value_or(json::object());
  if (!opts.is_object()) return fail(arg_type_error(invoke, "options", "expected an object"));
  auto auto_save = auto_save_option(invoke, opts);
  if (!auto_save) return fail(auto_save.error());
  json defaults = json::object();
  if (auto it = opts.find("defaults"); it != opts.end() && !it->is_null()) {
    if (!it->is_object()) return fail(arg_type_error(invoke, "options.defaults", "expected an object"));
    defaults = *it;
  }
  auto rid = stores.load(*path, std::move(defaults), *auto_save);
  if (!rid) return fail(rid.error());
  return *rid;
}

Result<json> run_command(std::string_view command, Invoke& invoke, StoreCollection& stores) {
  if (command == "load") return load(invoke, stores);
  if (command == "get_store") {
    auto path = required_arg<std::string>(invoke, "path");
    if (!path) return fail(path.error());
    if (auto rid = stores.find(*path)) return *rid;
    // A store that is not open is answered with null, not an error.
    return nullptr;
  }

  // From here on a valid id is needed, so a bad id is reported before an unknown command name.
  auto rid = required_arg<std::uint64_t>(invoke, "rid");
  if (!rid) return fail(rid.error());
  auto found = stores.get(*rid);
  if (!found) return fail(found.error());
  const std::shared_ptr<StoreFile>& file = *found;

  auto key = [&]() { return required_arg<std::string>(invoke, "key"); };
  if (command == "get") {
    auto k = key();
    if (!k) return fail(k.error());
    auto [value, exists] = file->get(*k);
    // Two elements, so the page can tell a stored null, [null, true], from a missing key, [null,
    // false].
    return json::array({std::move(value), exists});
  }
  if (command == "has") {
    auto k = key();
    if (!k) return fail(k.error());
    return file->has(*k);
  }
  if (command == "set") {
    auto k = key();
    if (!k) return fail(k.error());
    auto value = required_arg<json>(invoke, "value");
    if (!value) return fail(value.error());
    file->set(*k, std::move(*value));
    stores.changed(file);
    return nullptr;
  }
  if (command == "delete") {
    auto k = key();
    if (!k) return fail(k.error());
    const bool existed = file->erase(*k);
    // Deleting a key that was not there changes nothing and so starts no save.
    if (existed) stores.changed(file);
    return existed;
  }
  if (command == "clear" || command == "reset") {
    command == "clear" ? file->clear() : file->reset();
    stores.changed(file);
    return nullptr;
  }
  if (command == "keys") return file->keys();
  if (command == "values") return file->values();
  if (command == "entries") return file->entries();
  if (command == "length") return file->length();
  if (command == "save" || command == "reload") {
    // Cancelled before the write: a change that comes in during the write then schedules its own
    // save. Cancelling afterwards could drop that one.
    if (command == "save") stores.saving(file);
    auto done = command == "save" ? file->save() : file->reload();
    if (!done) return fail(done.error());
    return nullptr;
  }
  return fail("store command " + std::string(command) + " is not supported");
}

// Turns exceptions into an error result, so the caller still gets an answer.
Result<json> run_guarded(std::string_view command, Invoke& invoke, StoreCollection& stores) {
  try {
    return run_command(command, invoke, stores);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

}  // namespace

std::shared_ptr<StoreCollection> store_collection(const AppHandle& app) {
  if (!app.states) return nullptr;
  // The registry holds its lock while the collection is made, so two first commands at once share
  // one. The maker must not call the registry itself, as that mutex is not recursive.
  return app.states->get_or_manage<StoreCollection>(
      [&] { return std::make_shared<StoreCollection>(app.data_dir); });
}

void store_command(std::string_view command, Invoke& invoke) {
  auto stores = store_collection(invoke.app);
  if (!stores) return invoke.responder.error("the store plugin is not available");
  // File reads and writes leave the main thread; memory operations answer at once.
  const bool io = command == "load" || command == "save" || command == "reload";
  if (io && invoke.app.runtime) {
    auto runtime = invoke.app.runtime;
    // The work may outlive this call, so it owns copies: the command as a string, the invoke, and
    // a share in the collection.
    runtime->post([command = std::string(command), inv = invoke, stores]() mutable {
      answer(inv.responder, run_guarded(command, inv, *stores));
    });
    return;
  }
  answer(invoke.responder, run_guarded(command, invoke, *stores));
}

void flush_stores(const AppHandle& app) {
  if (!app.states) return;
  // Uses get, not store_collection, so that an app that never opened a store does not create a
  // collection and its thread just to flush nothing.
  if (auto stores = app.states->get<StoreCollection>()) stores->flush_all();
}

}  // namespace shell
