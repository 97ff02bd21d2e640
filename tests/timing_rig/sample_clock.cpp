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
// Reports are held against one envelope per stretch this long.
constexpr double kLatencyStretchMs = 250.0;
// How far a sink's clock may run from its nominal rate (a fraction).
constexpr double kMostRateError = 0.002;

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
  chunks_.push_back({chunk.end_frame, chunk.frames, offset, played, segment});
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
  const auto begin = std::lower_bound(chunks_.begin(), chunks_.end(), from, [](const Chunk& c, double f) {
    return static_cast<double>(c.end) < f;
  });
  const auto end = std::upper_bound(begin, chunks_.end(), to,
                                    [](double t, const Chunk& c) { return t < static_cast<double>(c.end); });
  return {begin, end};
}

std::vector<SampleClock::Point> SampleClock::envelope_hull(int segment, double from, double to) const {
  // lower convex hull (monotone chain) of the points (end frame, arrival offset)
  std::vector<Point> hull;
  const auto [begin, end] = range(from, to);
  for (auto it = begin; it != end; ++it) {
    if (it->segment != segment) continue;
    const Point p{static_cast<double>(it->end), it->arrival_offset_ms};
    while (hull.size() >= 2) {
      const Point& a = hull[hull.size() - 2];
      const Point& b = hull.back();
      // drop b when it lies on or above the line from a to p
      if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) > 0) break;
      hull.pop_back();
    }
    hull.push_back(p);
  }
  return hull;
}

std::optional<double> SampleClock::on_hull(const std::vector<Point>& hull, double frame) const {
  if (hull.empty()) return std::nullopt;
  // Near either end of the chunks the hull runs up to chunks that were
  // merely less late than their few neighbours, far steeper than any sink's
  // clock can drift: the edge over the frame is taken only when its slope
  // is one a clock can have, else the nearest such edge, extended.
  const double most = kMostRateError * 1000.0 / rate_;  // ms per frame
  std::optional<std::size_t> best;
  double best_distance = 0.0;
  for (std::size_t i = 0; i + 1 < hull.size(); ++i) {
    const Point& a = hull[i];
    const Point& b = hull[i + 1];
    if (std::abs((b.y - a.y) / (b.x - a.x)) > most) continue;
    const double distance = frame < a.x ? a.x - frame : frame > b.x ? frame - b.x : 0.0;
    if (!best || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  if (!best) {
    // too few chunks for an edge: the least delayed one
    double low = hull.front().y;
    for (const Point& p : hull) low = std::min(low, p.y);
    return low;
  }
  const Point& a = hull[*best];
  const Point& b = hull[*best + 1];
  return a.y + (b.y - a.y) * (frame - a.x) / (b.x - a.x);
}

std::optional<double> SampleClock::envelope(int segment, double from, double to, double frame) const {
  return on_hull(envelope_hull(segment, from, to), frame);
}

std::optional<double> SampleClock::rendered_at(double frame) const {
  const auto segment = segment_near(frame);
  if (!segment) return std::nullopt;
  const auto offset = envelope(*segment, frame - window_frames_, frame + window_frames_, frame);
  if (!offset) return std::nullopt;
  return *offset + frame * 1000.0 / rate_;
}

const std::vector<double>& SampleClock::sink_latencies() const {
  if (latencies_of_ == chunks_.size()) return latencies_;
  latencies_.clear();
  // every report counts alike; on a long recording a sample of them is plenty
  const std::size_t stride = std::max<std::size_t>(1, chunks_.size() / kLatencyReports);
  // one envelope per stretch of chunks, each taken at its chunks' first frames
  const double stretch = kLatencyStretchMs * rate_ / 1000.0;
  std::size_t i = 0;
  while (i < chunks_.size()) {
    const int segment = chunks_[i].segment;
    const double from = static_cast<double>(chunks_[i].end);
    std::size_t j = i;
    while (j < chunks_.size() && chunks_[j].segment == segment &&
           static_cast<double>(chunks_[j].end) < from + stretch)
      ++j;
    const auto hull = envelope_hull(segment, from - window_frames_, from + stretch + window_frames_);
    for (std::size_t k = i; k < j; k += stride) {
      const Chunk& chunk = chunks_[k];
      if (!chunk.played_offset_ms) continue;
      // the played report is of the chunk's first frame, so is the envelope
      const auto rendered = on_hull(hull, static_cast<double>(chunk.end - chunk.frames));
      if (!rendered) continue;
      const double lead = *chunk.played_offset_ms - *rendered;
      if (lead >= kPlayedBeforeRenderedMs && lead <= kPlayedAfterRenderedMs) latencies_.push_back(lead);
    }
    i = j;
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
  const auto before = envelope(*segment, frame - window_frames_, frame, frame);
  const auto after = envelope(*segment, frame, frame + window_frames_, frame);
  if (!before || !after) return std::nullopt;
  return std::abs(*before - *after);
}

std::optional<double> SampleClock::sink_rate_error_ppm() const {
  // the longest segment, by frames
  double best_length = 0.0;
  std::optional<double> ppm;
  std::size_t i = 0;
  while (i < chunks_.size()) {
    std::size_t j = i;
    while (j + 1 < chunks_.size() && chunks_[j + 1].segment == chunks_[i].segment) ++j;
    const double first = static_cast<double>(chunks_[i].end);
    const double last = static_cast<double>(chunks_[j].end);
    const double length = last - first;
    if (length > best_length && length >= 4.0 * window_frames_) {
      best_length = length;
      // the envelope a window in from either end, where it has chunks on both sides
      const auto start =
          envelope(chunks_[i].segment, first, first + 2.0 * window_frames_, first + window_frames_);
      const auto stop =
          envelope(chunks_[i].segment, last - 2.0 * window_frames_, last, last - window_frames_);
      // a frame arriving ever earlier against its position: the sink takes frames faster than the rate
      const double span_ms = (length - 2.0 * window_frames_) * 1000.0 / rate_;
      ppm = (*start - *stop) / span_ms * 1e6;
    }
    i = j + 1;
  }
  return ppm;
}

}  // namespace timing_rig
