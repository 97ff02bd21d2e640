/*
 * Dates detected onsets by running one recording through a sample clock and an onset detector;
 * both count from the same first sample, so an index from one fits the other.
 */
#include "audio_device/output_onsets.hpp"

#include <algorithm>

namespace audio_device {

OutputOnsetFinder::OutputOnsetFinder(double sample_rate) : clock_(sample_rate), detector_(sample_rate) {}

std::vector<OutputOnset> OutputOnsetFinder::feed(std::span<const float> samples, double arrived_ms,
                                                 double heard_after_ms) {
  next_index_ += static_cast<std::int64_t>(samples.size());
  // This chunk's own arrival counts before its onsets are placed.
  clock_.chunk_arrived(next_index_, arrived_ms);
  found_.clear();
  detector_.feed(samples, found_);
  std::vector<OutputOnset> onsets;
  onsets.reserve(found_.size());
  // An onset comes out once its peak window closes, so its index may lie in an earlier chunk.
  for (const auto& onset : found_) {
    onsets.push_back({*clock_.time_of(onset.index) + heard_after_ms, std::clamp(onset.peak, 0.0f, 1.0f),
                      onset.threshold, onset.softer});
  }
  return onsets;
}

}  // namespace audio_device
