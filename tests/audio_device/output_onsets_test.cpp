#include "audio_device/output_onsets.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "synthetic_sound.hpp"

namespace {

using audio_device::OutputOnset;
using audio_device::OutputOnsetFinder;
using synthetic::samples_of;

// How the chunks of a recording reach the listener.
struct Delivery {
  std::size_t smallest_chunk;
  std::size_t largest_chunk;
  double usual_delay_ms;  // each chunk is late by this on average, at random
  double late_share;      // ... and this share of them by up to 15 ms more
  double stall_every_ms;  // now and then nothing arrives for a while, then all at once (0: never)
  double drift_ppm;       // the recording's clock against the host's
};

struct Case {
  const char* name;
  Delivery delivery;
  float noise;
  double heard_after_ms;
};

// Clicks 400 ms apart for 12 s, found through chunks that arrive late by a
// random amount: each onset lands within 0.2 ms of when its click truly starts.
TEST(OutputOnsetFinder, PlacesEachClickOnTheHostClockDespiteLateChunks) {
  const Case cases[] = {
      {"small chunks, a little late", {192, 192, 0.5, 0.0, 0.0, 0.0}, 0.0005f, 0.0},
      {"uneven chunks, often very late", {40, 900, 1.0, 0.3, 0.0, 0.0}, 0.001f, 0.0},
      {"stalls that bunch chunks together", {192, 192, 0.5, 0.05, 700.0, 0.0}, 0.001f, 0.0},
      {"a card whose clock runs slow", {192, 192, 0.5, 0.05, 0.0, 40.0}, 0.0005f, 0.0},
      {"a card whose clock runs fast", {192, 192, 0.5, 0.05, 0.0, -40.0}, 0.0005f, 0.0},
      {"a speaker that plays after the monitor", {192, 192, 0.5, 0.05, 0.0, 0.0}, 0.0005f, 23.5},
  };
  constexpr double kStartMs = 5000.0;  // host time of the recording's first sample
  for (const auto& c : cases) {
    std::vector<float> samples(static_cast<std::size_t>(samples_of(12000)), 0.0f);
    synthetic::add_noise(samples, c.noise, 11);
    std::vector<std::int64_t> clicks;
    for (double at = 300.0; at < 11800.0; at += 400.0) {
      clicks.push_back(samples_of(at));
      synthetic::add_tone(samples, {clicks.back(), 0.25f, clicks.size() % 2 ? 1000.0 : 720.0});
    }
    const auto true_ms = [&](std::int64_t index) {
      return kStartMs +
             static_cast<double>(index) * 1000.0 / synthetic::kRate * (1.0 + c.delivery.drift_ppm * 1e-6);
    };

    std::mt19937 random(5);
    std::uniform_int_distribution<std::size_t> chunk_size(c.delivery.smallest_chunk,
                                                          c.delivery.largest_chunk);
    std::exponential_distribution<double> usual_delay(1.0 / c.delivery.usual_delay_ms);
    std::bernoulli_distribution late(c.delivery.late_share);
    std::uniform_real_distribution<double> late_delay(0.0, 15.0);
    const auto delay = [&] { return usual_delay(random) + (late(random) ? late_delay(random) : 0.0); };
    OutputOnsetFinder finder(synthetic::kRate);
    std::vector<OutputOnset> found;
    double stall_ends_ms = 0.0;
    double last_arrival = 0.0;
    for (std::size_t at = 0; at < samples.size();) {
      const auto length = std::min(chunk_size(random), samples.size() - at);
      const double ready_ms = true_ms(static_cast<std::int64_t>(at + length));
      if (c.delivery.stall_every_ms > 0.0 && ready_ms > stall_ends_ms + c.delivery.stall_every_ms) {
        stall_ends_ms = ready_ms + 30.0;
      }
      // Chunks come in order; a stalled one comes when the stall ends.
      double arrived = std::max(ready_ms + delay(), last_arrival);
      if (ready_ms < stall_ends_ms) arrived = std::max(arrived, stall_ends_ms);
      last_arrival = arrived;
      for (const auto& onset :
           finder.feed(std::span<const float>(samples).subspan(at, length), arrived, c.heard_after_ms)) {
        found.push_back(onset);
      }
      at += length;
    }

    ASSERT_EQ(found.size(), clicks.size()) << c.name;
    for (std::size_t k = 0; k < found.size(); ++k) {
      EXPECT_NEAR(found[k].host_ms, true_ms(clicks[k]) + c.heard_after_ms, 0.2) << c.name << " click " << k;
      EXPECT_NEAR(found[k].peak, 0.25, 0.05) << c.name << " click " << k;
    }
  }
}

TEST(OutputOnsetFinder, ReportsNoPeakAboveFullScale) {
  std::vector<float> samples(static_cast<std::size_t>(samples_of(600)), 0.0f);
  synthetic::add_tone(samples, {samples_of(200), 1.6f});
  OutputOnsetFinder finder(synthetic::kRate);
  const auto found = finder.feed(samples, 600.0, 0.0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].peak, 1.0);
}

}  // namespace
