#pragma once

namespace audio_device {

// Milliseconds since 1970-01-01 UTC with 100 ns resolution; 0 before 1970.
// The page's audio clock and the capture's start estimates share it.
double wall_clock_ms();

}  // namespace audio_device
