#include "timing_rig/sample_clock.hpp"

#include <algorithm>
#include <cmath>

namespace timing_rig {

namespace {

// The sink plays a frame at the earliest when it is rendered, and not a
// whole sink buffer later than this.
constexpr double kPlayedBeforeRenderedMs = -1.0;
constexpr double kPlayedAfterRenderedMs = 100.0;
constexpr std::size_t kLatencyReports = 4000;

double at_quantile(const std::vector<double>& sorted, double q) {
  return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5)];
}

}  // namespace

SampleClock::SampleClock(double rate, double window_ms, double break_ms)
    : rate_(rate), window_frames_(window_ms * rate / 1000.0), break_ms_(break_ms) {}

void SampleClock::add_chunk(const ChunkTiming& chunk) {
  const double offset = chunk.arrival_ms - static_cast<double>(chunk.end_frame) * 1000.0 / rate_;
  std::optional<double> played;
  if (chunk.played_ms) {
    played = *chunk.played_ms - static_cast<double>(chunk.end_frame - chunk.frames) * 1000.0 / rate_;
  }
  int segment = 0;
  if (!chunks_.empty()) {
    const Chunk& last = chunks_.back();
    // After a stall (or frames lost) every later chunk looks late by as
    // much: the mapping of the positions after it starts afresh.
    segment = offset - last.arrival_offset_ms > break_ms_ ? last.segment + 1 : last.segment;
  }
  chunks_.push_back({chunk.end_frame, offset, played, segment});
}

std::optional<int> SampleClock::segment_near(double frame) const {
  if (chunks_.empty()) return std::nullopt;
  // first chunk that ends at or after the frame, else the last one
  auto it = std::lower_bound(chunks_.begin(), chunks_.end(), frame,
                             [](const Chunk& c, double f) { return static_cast<double>(c.end) < f; });
  if (it == chunks_.end()) --it;
  return it->segment;
}

SampleClock::Range SampleClock::range(double from, double to) const {
  const auto begin = std::lower_bound(chunks_.begin(), chunks_.end(), from,
                                      [](const Chunk& c, double f) { return static_cast<double>(c.end) < f; });
  const auto end = std::upper_bound(begin, chunks_.end(), to,
                                    [](double t, const Chunk& c) { return t < static_cast<double>(c.end); });
  return {begin, end};
}

std::optional<double> SampleClock::lowest(int segment, double from, double to) const {
  std::optional<double> low;
  const auto [begin, end] = range(from, to);
  for (auto it = begin; it != end; ++it) {
    if (it->segment != segment) continue;
    if (!low || it->arrival_offset_ms < *low) low = it->arrival_offset_ms;
  }
  return low;
}

std::optional<double> SampleClock::rendered_at(double frame) const {
  const auto segment = segment_near(frame);
  if (!segment) return std::nullopt;
  const auto low = lowest(*segment, frame - window_frames_, frame + window_frames_);
  if (!low) return std::nullopt;
  return *low + frame * 1000.0 / rate_;
}

const std::vector<double>& SampleClock::sink_latencies() const {
  if (latencies_of_ == chunks_.size()) return latencies_;
  latencies_.clear();
  // every report counts alike; on a long recording a sample of them is plenty
  const std::size_t stride = std::max<std::size_t>(1, chunks_.size() / kLatencyReports);
  for (std::size_t i = 0; i < chunks_.size(); i += stride) {
    const Chunk& chunk = chunks_[i];
    if (!chunk.played_offset_ms) continue;
    const double at = static_cast<double>(chunk.end);
    const auto envelope = lowest(chunk.segment, at - window_frames_, at + window_frames_);
    const double lead = *chunk.played_offset_ms - *envelope;
    if (lead >= kPlayedBeforeRenderedMs && lead <= kPlayedAfterRenderedMs) latencies_.push_back(lead);
  }
  std::sort(latencies_.begin(), latencies_.end());
  latencies_of_ = chunks_.size();
  return latencies_;
}

std::optional<double> SampleClock::sink_latency_ms() const {
  const auto& latencies = sink_latencies();
  if (latencies.empty()) return std::nullopt;
  return at_quantile(latencies, 0.5);
}

std::optional<double> SampleClock::sink_latency_spread_ms() const {
  const auto& latencies = sink_latencies();
  if (latencies.empty()) return std::nullopt;
  return at_quantile(latencies, 0.75) - at_quantile(latencies, 0.25);
}

std::optional<double> SampleClock::played_at(double frame) const {
  const auto rendered = rendered_at(frame);
  const auto latency = sink_latency_ms();
  if (!rendered || !latency) return std::nullopt;
  return *rendered + *latency;
}

std::optional<double> SampleClock::envelope_spread_at(double frame) const {
  const auto segment = segment_near(frame);
  if (!segment) return std::nullopt;
  const auto before = lowest(*segment, frame - window_frames_, frame);
  const auto after = lowest(*segment, frame, frame + window_frames_);
  if (!before || !after) return std::nullopt;
  return std::abs(*before - *after);
}

double SampleClock::envelope_wander_ms() const {
  double wander = 0.0;
  double previous = 0.0;
  bool has_previous = false;
  std::size_t i = 0;
  while (i < chunks_.size()) {
    const int segment = chunks_[i].segment;
    const double end = static_cast<double>(chunks_[i].end) + window_frames_;
    double low = chunks_[i].arrival_offset_ms;
    for (; i < chunks_.size() && chunks_[i].segment == segment && static_cast<double>(chunks_[i].end) < end; ++i) {
      low = std::min(low, chunks_[i].arrival_offset_ms);
    }
    // a window cut short by a break or the end of the recording has fewer chunks to pick from
    const bool whole = i < chunks_.size() && chunks_[i].segment == segment;
    if (whole && has_previous) wander = std::max(wander, std::abs(low - previous));
    previous = low;
    has_previous = whole;
  }
  return wander;
}

}  // namespace timing_rig
