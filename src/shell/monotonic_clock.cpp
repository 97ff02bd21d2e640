/*
 * Reads CLOCK_MONOTONIC as fractional milliseconds: 12 s and 345600000 ns give 12345.6.
 */
#include "shell/monotonic_clock.hpp"

#include <time.h>

namespace shell {

double monotonic_clock_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace shell
