#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace timing_rig {

// One fragment of the recorded monitor, as it arrived.
struct ChunkTiming {
  std::int64_t end_frame;  // frames received so far, this chunk included
  std::int64_t frames;     // frames in this chunk
  double arrival_ms;       // CLOCK_MONOTONIC when it was handed over
  // When its first frame was played by the sink's own clock (PulseAudio's
  // timing of the stream), if the server had told yet.
  std::optional<double> played_ms;
};

// Maps frame positions of a recorded sink monitor to CLOCK_MONOTONIC ms.
//
// Rendered: a chunk never arrives before its last frame was rendered, so the
// least delayed chunks near a frame say when it was rendered: the lower
// convex hull of arrival minus position over the chunks around it. The hull
// follows the sink's clock where it runs at another rate than the monotonic
// one (a null sink counts its time in whole microseconds per block, and runs
// hundreds of ppm fast).
//
// Played: a monitor hands a frame over when the sink renders it, a sink
// buffer (the sink's latency) before the sink plays it; what a microphone in
// front of a speaker would hear is the sink's clock. The server reports that
// clock with every chunk, but each report is off by its own delivery; the
// sink's latency stays put, so the median of the reports' distance from the
// render envelope is taken for all frames, leaving out reports that disagree
// with the arrivals (the first ones after the stream starts).
//
// A stream that stalls starts a new segment: positions on either side of a
// break are never mapped with each other's chunks.
class SampleClock {
 public:
  explicit SampleClock(double rate, double window_ms = 1000.0, double break_ms = 50.0);

  void add_chunk(const ChunkTiming& chunk);

  std::optional<double> played_at(double frame) const;
  std::optional<double> rendered_at(double frame) const;

  // How long after rendering the sink plays a frame (ms), and the
  // interquartile range of the reports it is taken from.
  std::optional<double> sink_latency_ms() const;
  std::optional<double> sink_latency_spread_ms() const;

  // How far the render envelope from the chunks before `frame` and the one
  // from the chunks after it disagree there (ms). None when either side is empty.
  std::optional<double> envelope_spread_at(double frame) const;

  std::size_t chunk_count() const { return chunks_.size(); }

  // How much faster than its nominal rate the sink's clock runs against
  // CLOCK_MONOTONIC (ppm), over the longest segment; none for a short one.
  std::optional<double> sink_rate_error_ppm() const;

 private:
  struct Chunk {
    std::int64_t end;
    std::int64_t frames;
    double arrival_offset_ms;                // arrival minus the end frame's position in ms
    std::optional<double> played_offset_ms;  // first frame played minus its position in ms
    int segment;
  };
  struct Range {
    std::vector<Chunk>::const_iterator begin;
    std::vector<Chunk>::const_iterator end;
  };
  // The chunks of `segment` ending in [from, to].
  Range range(double from, double to) const;
  struct Point {
    double x;  // end frame
    double y;  // arrival offset (ms)
  };
  // The lower convex hull of the chunks of `segment` ending in [from, to], and its offset at `frame`.
  std::vector<Point> envelope_hull(int segment, double from, double to) const;
  std::optional<double> on_hull(const std::vector<Point>& hull, double frame) const;
  // The render envelope's offset at `frame` from the chunks of `segment` ending in [from, to].
  std::optional<double> envelope(int segment, double from, double to, double frame) const;
  // Each report's distance from the render envelope, where it agrees with the arrivals; sorted.
  const std::vector<double>& sink_latencies() const;
  std::optional<int> segment_near(double frame) const;

  double rate_;
  double window_frames_;
  double break_ms_;
  std::vector<Chunk> chunks_;
  mutable std::vector<double> latencies_;
  mutable std::size_t latencies_of_ = 0;  // chunk count they were worked out for
};

}  // namespace timing_rig
