#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace app {

// The files of one account's training folder (see training_store.hpp).
struct AccountFolder {
  std::string session_log;  // not written when empty
  std::string meta;
  std::optional<std::string> meta_backup;  // the meta file this one replaces
};

// Puts a whole account folder at <root>/<account_id>: the files are written
// and read back in "<account_id>.staged" beside it, which then takes the
// folder's place in one rename (swapping with the folder there, if any). A
// crash or a full disk leaves the old folder or the new one, never a mix.
// Other files of the old folder (records set aside from its log) move over;
// the digests of its log do not.
// `probe` is called at named steps (crash tests stop there).
shell::Result<void> install_account_folder(const std::filesystem::path& root, const std::string& account_id,
                                           const AccountFolder& folder,
                                           const std::function<void(std::string_view)>& probe = {});

}  // namespace app
