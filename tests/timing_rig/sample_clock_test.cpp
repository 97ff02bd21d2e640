#include "timing_rig/sample_clock.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using timing_rig::ChunkTiming;
using timing_rig::SampleClock;

constexpr double kRate = 48000.0;
constexpr std::int64_t kChunk = 96;      // 2 ms
constexpr double kRenderedAt0 = 5000.0;  // ms at which frame 0 was rendered
constexpr double kSinkLatency = 2.0;     // the sink plays a frame this long after rendering it

double ms_of(std::int64_t frames) { return static_cast<double>(frames) * 1000.0 / kRate; }

struct Feed {
  std::int64_t first_end = kChunk;
  int chunks = 1000;
  std::vector<double> delays = {0.0};  // arrival after the chunk's last frame was rendered, cycled
  double rendered_at_0 = kRenderedAt0;
  double fast_ppm = 0.0;  // how much faster than the nominal rate the sink takes frames
  // the server's report of when the chunk's first frame plays, off by this much (cycled); none: no report
  std::vector<std::optional<double>> report_errors = {0.0};
};

// When frame n was rendered.
double rendered(const Feed& f, std::int64_t n) {
  return f.rendered_at_0 + ms_of(n) * (1.0 - f.fast_ppm * 1e-6);
}

void feed(SampleClock& clock, const Feed& f) {
  for (int i = 0; i < f.chunks; ++i) {
    const auto n = static_cast<std::size_t>(i);
    const std::int64_t end = f.first_end + i * kChunk;
    const auto error = f.report_errors[n % f.report_errors.size()];
    const std::optional<double> played =
        error ? std::optional(rendered(f, end - kChunk) + kSinkLatency + *error) : std::nullopt;
    clock.add_chunk({end, kChunk, rendered(f, end) + f.delays[n % f.delays.size()], played});
  }
}

TEST(SampleClock, LeastDelayedChunksPlaceEveryRenderedFrame) {
  SampleClock clock(kRate);
  feed(clock, {.chunks = 2000, .delays = {0.9, 3.0, 0.0, 0.4, 7.5}});
  for (const double frame : {0.0, 1000.5, 48000.0, 150000.0}) {
    ASSERT_TRUE(clock.rendered_at(frame).has_value());
    EXPECT_NEAR(*clock.rendered_at(frame), kRenderedAt0 + frame * 1000.0 / kRate, 1e-9) << frame;
  }
  EXPECT_NEAR(*clock.envelope_spread_at(48000.0), 0.0, 1e-9);
}

TEST(SampleClock, TheSinkClockPlacesPlayedFramesLeavingOutReportsThatDisagree) {
  SampleClock clock(kRate);
  // reports scattered by transport, some missing, and one from the stream's
  // start that places the frame before it was even rendered
  feed(clock,
       {.chunks = 2000, .delays = {0.0, 2.0, 0.5}, .report_errors = {-0.1, 0.1, std::nullopt, 0.0, -500.0}});
  ASSERT_TRUE(clock.sink_latency_ms().has_value());
  EXPECT_NEAR(*clock.sink_latency_ms(), kSinkLatency, 1e-9);
  EXPECT_NEAR(*clock.sink_latency_spread_ms(), 0.2, 1e-9);
  for (const double frame : {10000.0, 96000.0}) {
    ASSERT_TRUE(clock.played_at(frame).has_value());
    EXPECT_NEAR(*clock.played_at(frame), kRenderedAt0 + kSinkLatency + frame * 1000.0 / kRate, 1e-9) << frame;
  }
}

TEST(SampleClock, NothingToMapWithoutChunksOrReports) {
  SampleClock empty(kRate);
  EXPECT_FALSE(empty.rendered_at(100.0).has_value());
  EXPECT_FALSE(empty.played_at(100.0).has_value());
  EXPECT_FALSE(empty.envelope_spread_at(100.0).has_value());
  SampleClock unreported(kRate);
  feed(unreported, {.report_errors = {std::nullopt}});
  EXPECT_TRUE(unreported.rendered_at(100.0).has_value());
  EXPECT_FALSE(unreported.played_at(100.0).has_value());
}

TEST(SampleClock, FollowsASinkClockOffRate) {
  // a null sink counts whole microseconds per block and takes frames faster than its rate
  const Feed fast{.chunks = 10000, .delays = {0.0, 1.0, 0.3, 4.0}, .fast_ppm = 500.0};
  SampleClock clock(kRate);
  feed(clock, fast);
  for (const double frame : {3.0 * kRate, 7.5 * kRate + 17.0}) {
    EXPECT_NEAR(*clock.rendered_at(frame), kRenderedAt0 + frame * 1000.0 / kRate * (1.0 - 500e-6), 1e-6)
        << frame;
    EXPECT_NEAR(*clock.played_at(frame),
                kRenderedAt0 + kSinkLatency + frame * 1000.0 / kRate * (1.0 - 500e-6), 1e-6)
        << frame;
    EXPECT_NEAR(*clock.envelope_spread_at(frame), 0.0, 1e-6) << frame;
  }
  ASSERT_TRUE(clock.sink_rate_error_ppm().has_value());
  EXPECT_NEAR(*clock.sink_rate_error_ppm(), 500.0, 1e-3);
}

TEST(SampleClock, OnlyNearbyChunksCount) {
  // the stream's clock steps 0.5 ms against the monotonic one after 10 s
  SampleClock clock(kRate, 1000.0);
  feed(clock, {.chunks = 5000, .delays = {0.0, 1.0}});
  feed(clock, {.first_end = 5001 * kChunk,
               .chunks = 5000,
               .delays = {0.0, 1.0},
               .rendered_at_0 = kRenderedAt0 + 0.5});
  EXPECT_NEAR(*clock.rendered_at(2.0 * kRate), kRenderedAt0 + 2000.0, 1e-9);
  EXPECT_NEAR(*clock.rendered_at(15.0 * kRate), kRenderedAt0 + 0.5 + 15000.0, 1e-9);
  // where the windows straddle the step, each side sees its own envelope
  EXPECT_NEAR(*clock.envelope_spread_at(5000.0 * kChunk + 48.0), 0.5, 1e-9);
}

TEST(SampleClock, AStallStartsAFreshMapping) {
  SampleClock clock(kRate);
  feed(clock, {.delays = {0.0, 2.0}});
  // the stream stood still for 200 ms: its later frames are rendered later than the earlier chunks say
  const std::int64_t resumed = 1001 * kChunk;
  feed(clock, {.first_end = resumed, .delays = {0.0, 2.0}, .rendered_at_0 = kRenderedAt0 + 200.0});
  const double frame = static_cast<double>(resumed + 10 * kChunk);
  EXPECT_NEAR(*clock.rendered_at(frame), kRenderedAt0 + 200.0 + frame * 1000.0 / kRate, 1e-9);
  EXPECT_NEAR(*clock.played_at(frame), kRenderedAt0 + 200.0 + kSinkLatency + frame * 1000.0 / kRate, 1e-9);
  EXPECT_NEAR(*clock.rendered_at(100.0), kRenderedAt0 + 100.0 * 1000.0 / kRate, 1e-9);
}

}  // namespace
