/*
 * Checks the two calculations behind a stop answer: choosing one start time from the packets'
 * estimates, and laying out the result bytes.
 */
#include "mic_capture/stop_capture.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "capture_result.hpp"

namespace {

TEST(StartEstimate, TakesTheUpperMiddleWithoutAveraging) {
  struct Case {
    std::vector<double> estimates;
    double expected;
  };
  // The choice is the element at index n / 2 of the sorted list: four estimates give the third,
  // 30, and {2, 1} gives 2. With no estimates, the fallback of 123.5 is returned.
  const Case cases[] = {
      {{10, 40, 20, 30}, 30}, {{10, 40, 20}, 20}, {{5, 1, 3}, 3}, {{7}, 7}, {{}, 123.5}, {{2, 1}, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mic_capture::start_estimate_ms(c.estimates, 123.5), c.expected) << c.estimates.size();
  }
}

TEST(MicCaptureResultBytes, LaysOutStartRateAndSamplesLittleEndian) {
  const std::vector<float> samples{0.5f, -1.0f, std::numeric_limits<float>::infinity()};
  auto bytes = mic_capture::mic_capture_result_bytes(1'700'000'000'000.25, 48000.0, samples);
  ASSERT_EQ(bytes.size(), 16u + 4 * samples.size());
  EXPECT_EQ(read_le<std::uint32_t>(bytes, 16), 0x3F000000u);  // 0.5f, low byte first
  EXPECT_EQ(bytes[16], 0x00);
  EXPECT_EQ(bytes[19], 0x3F);
  auto parsed = CaptureResult::parse(bytes);
  EXPECT_EQ(parsed.start_ms, 1'700'000'000'000.25);
  EXPECT_EQ(parsed.sample_rate, 48000.0);
  EXPECT_EQ(parsed.samples, samples);

  // Without samples only the two doubles remain.
  EXPECT_EQ(mic_capture::mic_capture_result_bytes(1, 2, {}).size(), 16u);
}

}  // namespace
