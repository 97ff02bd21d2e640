#include "app/dispatch.hpp"

#include <array>
#include <chrono>
#include <string_view>

#include "bluetooth_motion/commands.hpp"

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
    CommandEntry{"scan_bluetooth_motion_devices", Runs::Task, bluetooth_motion::scan_bluetooth_motion_devices},
    CommandEntry{"select_bluetooth_motion_device", Runs::Task, bluetooth_motion::select_bluetooth_motion_device},
    CommandEntry{"select_bluetooth_motion_devices", Runs::Task, bluetooth_motion::select_bluetooth_motion_devices},
    CommandEntry{"disconnect_bluetooth_motion_devices", Runs::Task,
                 bluetooth_motion::disconnect_bluetooth_motion_devices},
    CommandEntry{"bluetooth_motion_status", Runs::Task, bluetooth_motion::bluetooth_motion_status},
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
