/*
 * Runs a PulseAudio context on a main loop of its own that turns only when the caller asks. open()
 * makes the loop, then the context on it, and waits for the ready state through wait_until(),
 * which repeats iterate() until its condition, the time limit or the give-up callback ends it.
 * libpulse's callbacks run inside iterate(), on the caller's thread.
 */
#include "audio_device/pulse_connection.hpp"

#include <pulse/error.h>

#include <string>

#include "shell/monotonic_clock.hpp"

namespace audio_device::pulse {

shell::Result<Connection> Connection::open(const char* client_name, std::chrono::milliseconds limit,
                                           std::function<bool()> give_up) {
  Connection connection;
  connection.give_up_ = std::move(give_up);
  connection.loop_.reset(pa_mainloop_new());
  if (!connection.loop_) return shell::fail("sound server: no main loop");
  connection.context_.reset(pa_context_new(pa_mainloop_get_api(connection.loop_.get()), client_name));
  if (!connection.context_) return shell::fail("sound server: no context");
  if (pa_context_connect(connection.context(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    return shell::fail(std::string("sound server: ") + pa_strerror(pa_context_errno(connection.context())));
  }
  const auto ready = [&] { return pa_context_get_state(connection.context()) == PA_CONTEXT_READY; };
  if (!connection.wait_until(ready, limit)) return shell::fail("sound server: not reachable");
  return connection;
}

bool Connection::iterate(std::chrono::microseconds slice) {
  if (pa_mainloop_prepare(loop_.get(), static_cast<int>(slice.count())) < 0) return false;
  if (pa_mainloop_poll(loop_.get()) < 0) return false;
  // Stamped after the poll and before the dispatch, so the callbacks of this turn can already read
  // it.
  woke_ms_ = shell::monotonic_clock_ms();
  if (pa_mainloop_dispatch(loop_.get()) < 0) return false;
  return PA_CONTEXT_IS_GOOD(pa_context_get_state(context_.get()));
}

bool Connection::wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  constexpr std::chrono::milliseconds kSlice{50};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (give_up_ && give_up_()) return false;
    // The limit is checked between slices, so a wait may overrun it by about one 50 ms slice.
    if (std::chrono::steady_clock::now() > deadline || !iterate(kSlice)) return false;
  }
  return true;
}

}  // namespace audio_device::pulse
