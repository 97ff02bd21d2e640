/*
 * Readies the data folder in a fixed order: create it, claim it, tidy it, migrate the old store. A
 * failure of the first two stops the start; a failed migration is carried in the training state
 * instead.
 */
#include "app/start_data_folder.hpp"

#include "app/private_files.hpp"
#include "app/training_migration.hpp"

namespace app {

std::expected<StartedDataFolder, StartFailure> start_data_folder(const std::filesystem::path& data_dir,
                                                                 shell::InstanceWaits waits) {
  if (auto made = make_private_dirs(data_dir); !made) {
    return std::unexpected(StartFailure{"cannot create " + data_dir.string() + ": " + made.error(), {}});
  }
  auto claim = shell::claim_instance(data_dir, waits);
  if (!claim) {
    return std::unexpected(StartFailure{claim.error().message, start_notice(claim.error(), data_dir)});
  }
  if (claim->start == shell::InstanceStart::Presented) return StartedDataFolder{};
  // Needs the lock: another running program's unfinished temp files carry the same names and would
  // be deleted.
  tidy_data_folder(data_dir);
  auto migration = migrate_legacy_training_data(data_dir);
  auto training = migration ? std::make_shared<TrainingStoreState>(std::nullopt, migration->legacy_damaged)
                            : std::make_shared<TrainingStoreState>(migration.error());
  return StartedDataFolder{std::move(claim->lock), std::move(training)};
}

}  // namespace app
