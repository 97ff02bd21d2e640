/*
 * Answers the two microphone commands from the bridge. Each takes the managed state from the
 * invocation, runs the start or stop routine, and sends back either its result or the first error
 * met.
 */
#include "mic_capture/commands.hpp"

#include "mic_capture/start_capture.hpp"
#include "mic_capture/stop_capture.hpp"
#include "shell/args.hpp"
#include "shell/state_arg.hpp"

namespace mic_capture {

void start_mic_capture_command(shell::Invoke& invoke) {
  auto state = shell::state_arg<MicCaptureState>(invoke);
  if (!state) return invoke.responder.error(state.error());
  if (auto started = start_mic_capture(**state); !started) return invoke.responder.error(started.error());
  invoke.responder.ok(nullptr);
}

void stop_mic_capture_command(shell::Invoke& invoke) {
  // Read before the state, so an argument error is answered while the recording still runs.
  auto debug = shell::optional_arg<bool>(invoke, "debug");
  if (!debug) return invoke.responder.error(debug.error());
  auto state = shell::state_arg<MicCaptureState>(invoke);
  if (!state) return invoke.responder.error(state.error());
  auto bytes = stop_mic_capture(**state, debug->value_or(false), invoke.app.log_dir);
  if (!bytes) return invoke.responder.error(bytes.error());
  invoke.responder.bytes(std::move(*bytes));
}

}  // namespace mic_capture
