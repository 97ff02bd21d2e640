#include "audio_device/audio_commands.hpp"

#include "audio_device/audio_clock.hpp"
#include "audio_device/microphone_settings.hpp"
#include "shell/answer.hpp"

namespace audio_device {

void audio_clock_now(shell::Invoke& invoke) { invoke.responder.ok(wall_clock_ms()); }

// Output latency is not measured on any platform the program supports.
void audio_output_latency_ms(shell::Invoke& invoke) { invoke.responder.ok(0); }

// No output-device query is made; the name stays unknown.
void default_audio_output_name(shell::Invoke& invoke) { invoke.responder.ok(nullptr); }

void open_microphone_settings(shell::Invoke& invoke) {
  std::shared_ptr<shell::ProcessLauncher> launcher;
  if (invoke.app.states) launcher = invoke.app.states->get<shell::ProcessLauncher>();
  if (!launcher) launcher = shell::system_process_launcher();
  shell::answer(invoke.responder, open_microphone_settings(*launcher));
}

}  // namespace audio_device
