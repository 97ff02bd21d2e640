/*
 * Reads the system clock in whole 100 ns ticks and splits off the full seconds in integers before
 * turning both parts into a double count of milliseconds.
 */
#include "audio_device/wall_clock.hpp"

#include <chrono>
#include <cstdint>

namespace audio_device {

double wall_clock_ms() {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  const auto ticks =
      std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
  if (ticks < 0) return 0.0;
  const auto seconds = static_cast<double>(ticks / 10'000'000);
  const auto nanos = static_cast<double>((ticks % 10'000'000) * 100);
  return (seconds + nanos / 1e9) * 1000.0;
}

}  // namespace audio_device
