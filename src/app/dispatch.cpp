#include "app/dispatch.hpp"

#include <array>
#include <chrono>
#include <string_view>

#include "app_update/update_commands.hpp"
#include "audio_device/has_audio_input.hpp"
#include "mic_capture/calibration_files.hpp"
#include "mic_capture/commands.hpp"
#include "motion_device/connect.hpp"

namespace app {
namespace {

enum class Runs { Inline, Task };

struct CommandEntry {
  std::string_view name;
  Runs runs;
  void (*run)(shell::Invoke& invoke);
};

void audio_clock_now(shell::Invoke& invoke) {
  using namespace std::chrono;
  invoke.responder.ok(duration<double, std::milli>(system_clock::now().time_since_epoch()).count());
}

// The host's own commands. Names are compared exactly (case-sensitive).
constexpr std::array kCommands{
    CommandEntry{"audio_clock_now", Runs::Inline, audio_clock_now},
    CommandEntry{"connect_motion_device", Runs::Inline, motion_device::connect_motion_device_command},
    CommandEntry{"has_audio_input", Runs::Inline, audio_device::has_audio_input_command},
    CommandEntry{"start_mic_capture", Runs::Inline, mic_capture::start_mic_capture_command},
    CommandEntry{"stop_mic_capture", Runs::Inline, mic_capture::stop_mic_capture_command},
    CommandEntry{"write_calibration_debug", Runs::Inline, mic_capture::write_calibration_debug_command},
    CommandEntry{"app_update_check", Runs::Task, app_update::app_update_check_command},
    CommandEntry{"app_update_install", Runs::Task, app_update::app_update_install_command},
};

}  // namespace

bool dispatch_command(shell::Invoke invoke) {
  for (const auto& entry : kCommands) {
    if (entry.name != invoke.name) continue;
    if (entry.runs == Runs::Inline || !invoke.app.runtime) {
      entry.run(invoke);
    } else {
      auto runtime = invoke.app.runtime;
      runtime->post([run = entry.run, inv = std::move(invoke)]() mutable { run(inv); });
    }
    return true;
  }
  return false;
}

}  // namespace app
