/*
 * Connects the page's start and stop commands to one listener kept in the app's managed states.
 * Onsets travel the other way, from the listener's runtime thread through emit_onset to the page
 * as events.
 */
#include "audio_device/output_onset_commands.hpp"

#include <exception>
#include <memory>

#include "audio_device/output_onset_listener.hpp"

namespace audio_device {
namespace {

std::shared_ptr<OutputOnsetListener> listener_of(const shell::Invoke& invoke) {
  return invoke.app.states->get_or_manage<OutputOnsetListener>(
      [] { return std::make_shared<OutputOnsetListener>(pulse_output_monitor); });
}

void emit_onset(shell::EventSink* events, const OutputOnset& onset) {
  if (!events) return;
  try {
    events->emit("output-onset", {{"hostMs", onset.host_ms},
                                  {"peak", onset.peak},
                                  {"threshold", onset.threshold},
                                  {"softer", onset.softer}});
  } catch (const std::exception&) {
    // An onset that cannot be delivered is dropped; listening goes on.
  }
}

}  // namespace

void start_output_onsets(shell::Invoke& invoke) {
  if (!invoke.app.runtime) {
    return invoke.responder.error("async runtime unavailable for command `" + invoke.name + "`");
  }
  // Must come before listener_of, which uses states without a check.
  if (!invoke.app.states)
    return invoke.responder.error("no managed states for command `" + invoke.name + "`");
  // The callback holds its own copy of events, since it may run long after this command has
  // returned.
  listener_of(invoke)->start(*invoke.app.runtime, [events = invoke.app.events](const OutputOnset& onset) {
    emit_onset(events.get(), onset);
  });
  invoke.responder.ok(nullptr);
}

void stop_output_onsets(shell::Invoke& invoke) {
  if (invoke.app.states) {
    // A stop with no listener managed yet still answers null.
    if (auto listener = invoke.app.states->get<OutputOnsetListener>()) listener->stop();
  }
  invoke.responder.ok(nullptr);
}

}  // namespace audio_device
