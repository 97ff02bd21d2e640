#pragma once
#include <cstdint>

namespace audio_device {

// Milliseconds since 1970-01-01 00:00 UTC for a wall-clock reading in
// 100-nanosecond ticks since the epoch; 0 for a reading before the epoch.
double audio_clock_ms_from_ticks(std::int64_t ticks_since_epoch);

// The precise system wall clock (not monotonic) in those milliseconds. The
// microphone capture's timing estimates use the same reading.
double wall_clock_ms();

}  // namespace audio_device
