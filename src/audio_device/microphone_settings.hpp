#pragma once
#include <string>
#include <vector>

#include "shell/json.hpp"
#include "shell/process_launcher.hpp"
#include "shell/result.hpp"

namespace audio_device {

// Programs that open the desktop's sound (input device) settings, most
// specific first.
const std::vector<std::vector<std::string>>& sound_settings_commands();

// Starts the first of those programs that exists; null when one started,
// otherwise the launch failure's text ("program not found" when none exists).
shell::Result<shell::json> open_microphone_settings(shell::ProcessLauncher& launcher);

}  // namespace audio_device
