#include "audio_device/sample_clock.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using audio_device::SampleClock;

constexpr double kRate = 48000.0;

struct Arrival {
  std::int64_t end_index;
  double arrived_ms;
};

TEST(SampleClock, KnowsNothingBeforeTheFirstChunk) {
  const SampleClock clock(kRate);
  EXPECT_FALSE(clock.time_of(0).has_value());
}

TEST(SampleClock, TakesTheLeastDelayedArrivalOfTheWindow) {
  // Chunks of 480 samples (10 ms); the recording's sample 0 is at 1000 ms.
  const struct {
    const char* name;
    std::vector<Arrival> arrivals;
    std::int64_t index;
    double time_ms;
  } cases[] = {
      {"one chunk", {{480, 1013.0}}, 0, 1003.0},
      {"a later chunk on time", {{480, 1013.0}, {960, 1020.5}}, 480, 1010.5},
      {"a late chunk changes nothing", {{480, 1010.2}, {960, 1029.0}}, 960, 1020.2},
      {"two chunks in one arrival", {{480, 1020.0}, {960, 1020.0}}, 0, 1000.0},
      {"a sample not yet arrived", {{480, 1010.0}}, 4800, 1100.0},
      {"between samples", {{480, 1010.0}}, 24, 1000.5},
  };
  for (const auto& c : cases) {
    SampleClock clock(kRate);
    for (const auto& a : c.arrivals) clock.chunk_arrived(a.end_index, a.arrived_ms);
    ASSERT_TRUE(clock.time_of(c.index).has_value()) << c.name;
    EXPECT_NEAR(*clock.time_of(c.index), c.time_ms, 1e-9) << c.name;
  }
}

TEST(SampleClock, ForgetsArrivalsOlderThanItsWindowToFollowADriftingCard) {
  SampleClock clock(kRate, 1000.0);
  // One early arrival, then the card's clock runs 1 ms late per second.
  clock.chunk_arrived(480, 1005.0);
  double last_offset = 0.0;
  for (int k = 2; k <= 400; ++k) {
    const double drift_ms = static_cast<double>(k) * 10.0 / 1000.0;
    last_offset = 1000.0 + 0.2 + drift_ms;
    clock.chunk_arrived(480 * k, last_offset + static_cast<double>(k) * 10.0);
  }
  // 4 s later, only the last second's arrivals count: the least of them was 1 s ago.
  const double expected = static_cast<double>(480 * 400) / kRate * 1000.0 + last_offset - 1.0;
  EXPECT_NEAR(*clock.time_of(480 * 400), expected, 0.1);
}

TEST(SampleClock, PassesOverAFewChunksThatCameEarlyInABurst) {
  SampleClock clock(kRate);
  // 10 ms chunks, 0.3 ms late at best; once, four arrive together 8 ms early.
  for (int k = 1; k <= 150; ++k) {
    const double late_ms = k >= 60 && k < 64 ? -8.0 : 0.3 + 0.1 * (k % 7);
    clock.chunk_arrived(480 * k, 1000.0 + 10.0 * k + late_ms);
  }
  EXPECT_NEAR(*clock.time_of(480 * 150), 1000.0 + 1500.0 + 0.3, 0.15);
}

}  // namespace
