#pragma once
#include <expected>
#include <filesystem>
#include <memory>

#include "app/start_notice.hpp"
#include "app/training_commands.hpp"
#include "shell/single_instance.hpp"

namespace app {

struct StartedDataFolder {
  std::shared_ptr<shell::InstanceLock> lock;  // null: another program runs and was brought to the front
  std::shared_ptr<TrainingStoreState> training;
};

// Before any window: creates the data folder, makes this the only program
// using it, narrows the modes of what is there, removes what interrupted
// writes left and moves a legacy training store into the per-account layout.
// A legacy store that cannot be migrated is not fatal: the training commands
// report it and the page keeps to its recovery cache. A lock that stops the
// start comes with a notice for the user.
std::expected<StartedDataFolder, StartFailure> start_data_folder(const std::filesystem::path& data_dir,
                                                                 shell::InstanceWaits waits = {});

}  // namespace app
