/*
 * Decides whether sound has somewhere to go by running two replaceable probes in order, stopping
 * at the first that finds an output.
 */
#include "audio_device/has_audio_output.hpp"

#include <chrono>

#include "audio_device/portaudio_backend.hpp"
#include "audio_device/pulse_connection.hpp"

namespace audio_device {

namespace {
constexpr std::chrono::milliseconds kServerWait{1000};
}  // namespace

bool has_audio_output(const OutputProbes& probes) {
  // An empty probe counts as finding nothing, since calling an empty std::function would throw.
  if (probes.sound_server && probes.sound_server()) return true;
  return probes.default_device && probes.default_device();
}

OutputProbes system_output_probes() {
  return {
      [] { return pulse::Connection::open("tempovia-output-check", kServerWait).has_value(); },
      [] { return has_default_output_device(); },
  };
}

void has_audio_output_command(shell::Invoke& invoke) {
  invoke.responder.ok(has_audio_output(system_output_probes()));
}

}  // namespace audio_device
