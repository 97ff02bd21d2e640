#pragma once
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/invoke.hpp"

namespace shell {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct SaveDialogOptions {
  std::string title;
  std::string default_path;  // a file name, or a full path to start in its folder
  std::vector<FileFilter> filters;
};

// Asks the user where to save. Registered in app.states under this type by
// the shell (a native dialog, or a scripted one for automated runs).
class SaveChooser {
 public:
  using Done = std::function<void(std::optional<std::filesystem::path>)>;
  virtual ~SaveChooser() = default;
  // Called on the main thread; calls `done` once, with nullopt when cancelled.
  virtual void choose(const SaveDialogOptions& options, Done done) = 0;
};

// The paths the save dialog returned in this run: the only ones file writing may touch.
class DialogGrants {
 public:
  void allow(const std::filesystem::path& path);
  bool allowed(const std::filesystem::path& path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> paths_;
};

std::shared_ptr<DialogGrants> dialog_grants(const AppHandle& app);

Result<SaveDialogOptions> parse_save_options(const Invoke& invoke);

// Handles "plugin:dialog|COMMAND".
void dialog_command(std::string_view command, Invoke& invoke);

}  // namespace shell
