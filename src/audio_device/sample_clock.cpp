/*
 * Keeps, for each recent chunk, the gap between its arrival and its end on the recording's own
 * clock, and adds a low-ranked gap to a sample's nominal time to place it on the host's clock.
 * chunk_arrived() must get rising arrival times, as it trims from the front.
 */
#include "audio_device/sample_clock.hpp"

#include <algorithm>
#include <vector>

namespace audio_device {

SampleClock::SampleClock(double sample_rate, double window_ms, double early_share)
    : rate_(sample_rate), window_ms_(window_ms), early_share_(early_share) {}

void SampleClock::chunk_arrived(std::int64_t end_index, double arrived_ms) {
  arrivals_.push_back({arrived_ms, arrived_ms - static_cast<double>(end_index) * 1000.0 / rate_});
  while (arrivals_.front().arrived_ms < arrived_ms - window_ms_) arrivals_.pop_front();
}

std::optional<double> SampleClock::time_of(std::int64_t index) const {
  if (arrivals_.empty()) return std::nullopt;
  // Asked once an onset, so sorting out the share each time is cheap enough.
  std::vector<double> offsets;
  offsets.reserve(arrivals_.size());
  for (const auto& a : arrivals_) offsets.push_back(a.offset_ms);
  // With 500 arrivals and a share of 0.05 this is 0.05 * 499 = 24.95, cut to rank 24; a single
  // arrival gives rank 0.
  const auto at = static_cast<std::size_t>(early_share_ * static_cast<double>(offsets.size() - 1));
  std::nth_element(offsets.begin(), offsets.begin() + static_cast<std::ptrdiff_t>(at), offsets.end());
  return static_cast<double>(index) * 1000.0 / rate_ + offsets[at];
}

}  // namespace audio_device
