/*
 * Takes the system's real-time clock through whole 100 ns ticks to milliseconds, so that both
 * functions share one conversion.
 */
#include "audio_device/audio_clock.hpp"

#include <time.h>

namespace audio_device {

double audio_clock_ms_from_ticks(std::int64_t ticks_since_epoch) {
  if (ticks_since_epoch < 0) return 0.0;
  constexpr std::int64_t kTicksPerSecond = 10'000'000;
  // Seconds and remainder are split as integers first: 15'000'000 ticks give 1 s and 500'000'000
  // ns, so 1500 ms.
  const auto seconds = static_cast<double>(ticks_since_epoch / kTicksPerSecond);
  const auto nanos = static_cast<double>((ticks_since_epoch % kTicksPerSecond) * 100);
  return (seconds + nanos / 1e9) * 1000.0;
}

double wall_clock_ms() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Floor to whole 100 ns ticks, also for readings before 1970.
  const std::int64_t ticks = static_cast<std::int64_t>(now.tv_sec) * 10'000'000 + now.tv_nsec / 100;
  return audio_clock_ms_from_ticks(ticks);
}

}  // namespace audio_device
