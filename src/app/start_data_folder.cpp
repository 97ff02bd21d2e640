#include "app/start_data_folder.hpp"

#include "app/private_files.hpp"
#include "app/training_migration.hpp"

namespace app {

shell::Result<StartedDataFolder> start_data_folder(const std::filesystem::path& data_dir) {
  if (auto made = make_private_dirs(data_dir); !made) {
    return shell::fail("cannot create " + data_dir.string() + ": " + made.error());
  }
  auto claim = shell::claim_instance(data_dir);
  if (!claim) return shell::fail(claim.error());
  if (claim->start == shell::InstanceStart::Presented) return StartedDataFolder{};
  tidy_data_folder(data_dir);
  auto migration = migrate_legacy_training_data(data_dir);
  auto training = migration ? std::make_shared<TrainingStoreState>(std::nullopt, migration->legacy_damaged)
                            : std::make_shared<TrainingStoreState>(migration.error());
  return StartedDataFolder{std::move(claim->lock), std::move(training)};
}

}  // namespace app
