#pragma once
#include <filesystem>
#include <string>

#include "shell/result.hpp"

namespace app {

// The data folder holds phone numbers, password hashes and children's training
// records: folders are 0700 and files 0600, for the owner only.

// Creates the folder and any missing parents with mode 0700 (existing ones stay).
shell::Result<void> make_private_dirs(const std::filesystem::path& dir);
// Flushes a folder's entries (a new or renamed file) to disk; best effort.
void sync_dir(const std::filesystem::path& dir);

struct UpkeepReport {
  int tightened = 0;      // files and folders whose mode was narrowed
  int removed_temps = 0;  // leftovers of writes that a crash interrupted
};

// Run at start, while this process holds the single-instance lock: narrows
// every folder to 0700 and takes every group and other bit off every file,
// keeping the owner's (a data file becomes 0600, the installed program 0700;
// symbolic links are not followed), and removes the temp files and folders
// that interrupted writes leave behind. The web view's folder and the
// install tree are only narrowed.
UpkeepReport tidy_data_folder(const std::filesystem::path& data_dir);

// True for the names interrupted writes leave: ".NAME.tmp-…" (whole-file
// replacement), "NAME.staged" (neck-training files), "NAME.migrating".
bool is_stale_temp_name(const std::string& name);

}  // namespace app
