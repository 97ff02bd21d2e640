/*
 * Opens the desktop's sound settings by trying a fixed list of programs in order until one starts.
 */
#include "audio_device/microphone_settings.hpp"

namespace audio_device {

const std::vector<std::vector<std::string>>& sound_settings_commands() {
  static const std::vector<std::vector<std::string>> commands{
      {"gnome-control-center", "sound"},     // GNOME
      {"systemsettings", "kcm_pulseaudio"},  // KDE Plasma
      {"pavucontrol", "--tab=4"},            // PulseAudio/PipeWire mixer, input devices tab
      {"mate-volume-control"},               // MATE
  };
  return commands;
}

shell::Result<shell::json> open_microphone_settings(shell::ProcessLauncher& launcher) {
  for (const auto& argv : sound_settings_commands()) {
    auto started = launcher.launch(argv);
    if (started) return nullptr;
    // Only a missing program moves the search on; another launch failure ends it, so the caller
    // gets that error rather than a later program's result.
    if (started.error() != shell::kProgramNotFound) return shell::fail(started.error());
  }
  return shell::fail(std::string(shell::kProgramNotFound));
}

}  // namespace audio_device
