#pragma once

namespace shell {

// Milliseconds of the host's monotonic clock, with fraction. Wrist taps are
// stamped with it the moment they are read, and the page maps it onto its
// own clock through `motion_clock_now`, which answers the same reading.
double monotonic_clock_ms();

}  // namespace shell
