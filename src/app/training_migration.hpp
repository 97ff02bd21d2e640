#pragma once
#include <filesystem>
#include <string>

#include "shell/result.hpp"

namespace app {

// The key-value store file of earlier versions, one JSON object holding every
// account's data under "primary:<accountId>" (plus backups and the legacy
// single-user keys).
inline constexpr const char* kLegacyStoreName = "corvina-data.json";
// In the log folder: notes on the training files (accounts the migration could
// not move, reads and writes that failed, records set aside from a log).
inline constexpr const char* kTrainingLog = "training.log";

struct MigrationOutcome {
  bool migrated = false;          // a legacy file was found and split up
  int accounts = 0;               // account folders written
  bool legacy_damaged = false;    // the single-user "primary" value was unusable
  std::filesystem::path kept_as;  // where the untouched legacy file now lies
};

// Splits corvina-data.json into the per-account layout of training_store and
// renames the file aside, unchanged, so an older build's data survives. An
// account that already has a folder keeps it (its legacy copy stays in the
// renamed file); so does an account whose id cannot name a folder, and the
// training log says which. Each account folder appears whole or not at all;
// after a crash the next start carries on. A legacy file that cannot be read
// or parsed is an error and stays where it is.
shell::Result<MigrationOutcome> migrate_legacy_training_data(const std::filesystem::path& data_dir);

}  // namespace app
