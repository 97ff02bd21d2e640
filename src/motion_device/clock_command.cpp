/*
 * Answers the caller with the host's monotonic clock reading in milliseconds.
 */
#include "motion_device/clock_command.hpp"

#include "shell/monotonic_clock.hpp"

namespace motion_device {

void motion_clock_now(shell::Invoke& invoke) { invoke.responder.ok(shell::monotonic_clock_ms()); }

}  // namespace motion_device
