/*
 * Scans samples once and keeps its state between calls, so a recording may be cut into chunks
 * anywhere. A sample above the threshold after a quiet spell opens a candidate, whose loudest
 * sample is followed until its peak window closes; settle() then reports it, judged against the
 * recent ones. Meanwhile end_block() recomputes the threshold from the peaks of past blocks.
 */
#include "audio_device/onset_detector.hpp"

#include <algorithm>
#include <cmath>

namespace audio_device {
namespace {

// The minimum of 1 matters for block_length_: block_fill_ is raised before it is compared, so it
// would never equal 0.
std::int64_t samples_in(double ms, double sample_rate) {
  return std::max<std::int64_t>(1, std::llround(ms * sample_rate / 1000.0));
}

}  // namespace

OnsetDetector::OnsetDetector(double sample_rate, OnsetSettings settings)
    : settings_(settings),
      block_length_(samples_in(settings.floor_block_ms, sample_rate)),
      floor_blocks_(static_cast<std::size_t>(
          std::max<std::int64_t>(1, std::llround(settings.floor_window_ms / settings.floor_block_ms)))),
      quiet_length_(samples_in(settings.quiet_ms, sample_rate)),
      rise_length_(samples_in(settings.rise_ms, sample_rate)),
      peak_length_(samples_in(settings.peak_ms, sample_rate)),
      softer_window_(samples_in(settings.softer_window_ms, sample_rate)),
      threshold_(settings.min_threshold) {}

void OnsetDetector::feed(std::span<const float> samples, std::vector<Onset>& found) {
  for (const float sample : samples) {
    const float level = std::fabs(sample);
    if (candidate_) {
      candidate_->peak = std::max(candidate_->peak, level);
      if (index_ - candidate_->index + 1 >= peak_length_) {
        settle(*candidate_, found);
        candidate_.reset();
      }
    }
    // Quiet means no sample at half the threshold for quiet_ms, up to rise_ms
    // ago: a sound passes half the threshold on its way up, and a sine's
    // samples near its zero crossings are small however loud it is.
    while (!rising_.empty() && rising_.front() < index_ - rise_length_) {
      last_loud_ = rising_.front();
      rising_.pop_front();
    }
    // At 48 kHz the default rise_length_ is 480 and quiet_length_ 1920, so with last_loud_ still
    // at -1 the first onset can come at index 2400, 50 ms in.
    const bool after_quiet = index_ - rise_length_ - last_loud_ - 1 >= quiet_length_;
    if (level > threshold_ && after_quiet) {
      candidate_ = Onset{index_, level, threshold_};
      // This sound's own samples must not start another one.
      last_loud_ = index_;
      rising_.clear();
    }
    if (level >= threshold_ / 2.0f) rising_.push_back(index_);
    block_peak_ = std::max(block_peak_, level);
    if (++block_fill_ == block_length_) end_block();
    ++index_;
  }
}

void OnsetDetector::end_block() {
  block_peaks_.push_back(block_peak_);
  if (block_peaks_.size() > floor_blocks_) block_peaks_.pop_front();
  block_peak_ = 0.0f;
  block_fill_ = 0;
  std::vector<float> sorted(block_peaks_.begin(), block_peaks_.end());
  // A full default window has 200 peaks, so at is 39 (39.8 cut); if that peak is 0.002, the
  // threshold becomes 0.008.
  const auto at = static_cast<std::size_t>(settings_.floor_quantile * static_cast<double>(sorted.size() - 1));
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at), sorted.end());
  threshold_ = std::max(settings_.min_threshold, settings_.floor_factor * sorted[at]);
}

void OnsetDetector::settle(const Onset& candidate, std::vector<Onset>& found) {
  while (!recent_.empty() && recent_.front().index < candidate.index - softer_window_) recent_.pop_front();
  float loudest = 0.0f;
  for (const auto& onset : recent_) loudest = std::max(loudest, onset.peak);
  // With a loudest recent peak of 0.8, one of 0.15 is marked softer and kept out of recent_; with
  // recent_ empty, loudest is 0 and nothing is marked.
  if (candidate.peak < settings_.softer_fraction * loudest) {
    Onset softer = candidate;
    softer.softer = true;
    found.push_back(softer);
    return;
  }
  recent_.push_back(candidate);
  found.push_back(candidate);
}

}  // namespace audio_device
