#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shell/single_instance.hpp"

namespace app {

// What the user is told, in a dialog, when a start cannot go on: no window
// exists yet, and the line on standard error reaches no one who started the
// program from the desktop.
struct StartNotice {
  std::string title;
  std::string text;
};

// A start that cannot go on: the line for standard error, and the notice
// when the user can do something about it.
struct StartFailure {
  std::string message;
  std::optional<StartNotice> notice;
};

// The notice for a single-instance lock that stopped the start.
StartNotice start_notice(const shell::InstanceFailure& failure, const std::filesystem::path& data_dir);

// Shows a notice and returns once the user has seen it. Tests pass their own.
using ShowStartNotice = std::function<void(const StartNotice&)>;
void show_start_notice_dialog(const StartNotice& notice);

// Ends the process: the line on standard error, then the notice, if any,
// then exit status 101.
[[noreturn]] void end_failed_start(const StartFailure& failure, const ShowStartNotice& show);

}  // namespace app
