#include "app_update/updater_setup.hpp"

namespace app_update {

shell::Result<void> register_updater(const shell::AppHandle&, std::string_view) { return {}; }

}  // namespace app_update
