/*
 * Looks a call up in a fixed table and runs its body either on the calling thread or as a task of
 * the runtime. Both paths go through run_guarded, so an exception from a body ends as an error
 * answer. The returned bool tells only whether the name was found; for a task it can come back
 * before the body has run. A new command needs one entry in the table and a choice of where it
 * runs.
 */
#include "app/dispatch.hpp"

#include <array>
#include <exception>
#include <string_view>

#include "app/neck_raw_commands.hpp"
#include "app/record_upload_command.hpp"
#include "app/training_commands.hpp"
#include "app_update/update_commands.hpp"
#include "audio_device/audio_commands.hpp"
#include "audio_device/has_audio_input.hpp"
#include "audio_device/has_audio_output.hpp"
#include "audio_device/output_onset_commands.hpp"
#include "bluetooth_motion/commands.hpp"
#include "mic_capture/calibration_files.hpp"
#include "mic_capture/commands.hpp"
#include "motion_device/clock_command.hpp"
#include "motion_device/connect.hpp"

namespace app {
namespace {

// An Inline body finishes before dispatch_command returns, so the caller waits for as long as it
// takes. A Task body is posted to the runtime, and nothing here makes it wait for an earlier task.
// The choice is made per entry, not per subject: has_audio_input is Inline while has_audio_output
// is a Task.
enum class Runs { Inline, Task };

// The names are string literals and the bodies plain function pointers, so an entry owns nothing,
// needs no cleanup and can sit in a constexpr table.
struct CommandEntry {
  std::string_view name;
  Runs runs;
  void (*run)(shell::Invoke& invoke);
};

// The host's own commands. Names are compared exactly (case-sensitive).
// Each entry reads its own inputs (application handle, managed state, then
// its JSON arguments in order) and answers through the responder.
constexpr std::array kCommands{
    CommandEntry{"audio_clock_now", Runs::Inline, audio_device::audio_clock_now},
    CommandEntry{"has_audio_input", Runs::Inline, audio_device::has_audio_input_command},
    CommandEntry{"has_audio_output", Runs::Task, audio_device::has_audio_output_command},
    CommandEntry{"audio_output_latency_ms", Runs::Inline, audio_device::audio_output_latency_ms},
    CommandEntry{"start_mic_capture", Runs::Inline, mic_capture::start_mic_capture_command},
    CommandEntry{"stop_mic_capture", Runs::Inline, mic_capture::stop_mic_capture_command},
    CommandEntry{"write_calibration_debug", Runs::Inline, mic_capture::write_calibration_debug_command},
    CommandEntry{"default_audio_output_name", Runs::Task, audio_device::default_audio_output_name},
    CommandEntry{"start_output_onsets", Runs::Inline, audio_device::start_output_onsets},
    CommandEntry{"stop_output_onsets", Runs::Inline, audio_device::stop_output_onsets},
    CommandEntry{"open_microphone_settings", Runs::Inline, audio_device::open_microphone_settings},
    CommandEntry{"connect_motion_device", Runs::Inline, motion_device::connect_motion_device_command},
    CommandEntry{"motion_clock_now", Runs::Inline, motion_device::motion_clock_now},
    CommandEntry{"scan_bluetooth_motion_devices", Runs::Task,
                 bluetooth_motion::scan_bluetooth_motion_devices},
    CommandEntry{"select_bluetooth_motion_device", Runs::Task,
                 bluetooth_motion::select_bluetooth_motion_device},
    CommandEntry{"select_bluetooth_motion_devices", Runs::Task,
                 bluetooth_motion::select_bluetooth_motion_devices},
    CommandEntry{"disconnect_bluetooth_motion_devices", Runs::Task,
                 bluetooth_motion::disconnect_bluetooth_motion_devices},
    CommandEntry{"bluetooth_motion_status", Runs::Task, bluetooth_motion::bluetooth_motion_status},
    CommandEntry{"app_update_check", Runs::Task, app_update::app_update_check_command},
    CommandEntry{"app_update_install", Runs::Task, app_update::app_update_install_command},
    CommandEntry{"app_update_cancel", Runs::Inline, app_update::app_update_cancel_command},
    CommandEntry{"save_neck_raw_session", Runs::Inline, save_neck_raw_session},
    CommandEntry{"read_neck_raw_sessions", Runs::Inline, read_neck_raw_sessions},
    CommandEntry{"restore_neck_raw_sessions", Runs::Inline, restore_neck_raw_sessions},
    CommandEntry{"read_training_account", Runs::Task, read_training_account},
    CommandEntry{"read_training_sessions", Runs::Task, read_training_sessions},
    CommandEntry{"append_training_session", Runs::Task, append_training_session},
    CommandEntry{"read_training_digests", Runs::Task, read_training_digests},
    CommandEntry{"write_training_digests", Runs::Task, write_training_digests},
    CommandEntry{"read_training_checkpoint", Runs::Task, read_training_checkpoint},
    CommandEntry{"write_training_checkpoint", Runs::Task, write_training_checkpoint},
    CommandEntry{"write_training_meta", Runs::Task, write_training_meta},
    CommandEntry{"replace_training_account", Runs::Task, replace_training_account},
    CommandEntry{"read_training_summary", Runs::Task, read_training_summary},
    CommandEntry{"locate_training_since", Runs::Task, locate_training_since},
    CommandEntry{"post_training_records", Runs::Task, post_training_records_command},
};

// Nothing may escape a body: an exception becomes the request's error text
// (and would end a worker thread of the runtime otherwise).
void run_guarded(void (*run)(shell::Invoke&), shell::Invoke& invoke) {
  // The body gets invoke by reference, so the responder is still here to be used after the body
  // has thrown.
  try {
    run(invoke);
  } catch (const std::exception& e) {
    invoke.responder.error(e.what());
  } catch (...) {
    // An exception not derived from std::exception has no text to pass on, so the command's name
    // is given instead, as in "command audio_clock_now failed".
    invoke.responder.error("command " + invoke.name + " failed");
  }
}

}  // namespace

// invoke is taken by value so that a task can own it after this function has returned.
bool dispatch_command(shell::Invoke invoke) {
  // The scan stops at the first match, so a second entry with the same name would never run.
  for (const auto& entry : kCommands) {
    if (entry.name != invoke.name) continue;
    // Without a runtime a Task entry runs on the calling thread too, so its command still gets its
    // answer.
    if (entry.runs == Runs::Inline || !invoke.app.runtime) {
      run_guarded(entry.run, invoke);
    } else {
      // A task dropped unrun (runtime stopped) is still answered by the
      // responder's own fallback.
      auto runtime = invoke.app.runtime;
      // runtime was copied out beforehand because this statement moves invoke, and invoke.app with
      // it, into the task. The lambda is mutable because the command bodies take a non-const
      // Invoke.
      runtime->post([run = entry.run, inv = std::move(invoke)]() mutable { run_guarded(run, inv); });
    }
    // invoke may have been moved from by now, so the loop must not go on to compare its name
    // again.
    return true;
  }
  // No entry matched and the responder was not used. invoke is destroyed as the call ends, so the
  // caller can answer only through a copy it kept.
  return false;
}

}  // namespace app
