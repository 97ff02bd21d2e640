#include "timing_rig/onset_detector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using timing_rig::Onset;
using timing_rig::OnsetDetector;

constexpr float kThreshold = 0.01F;
constexpr std::int64_t kQuiet = 100;
constexpr std::int64_t kMeasure = 20;
constexpr std::int64_t kStart = 5;

std::vector<Onset> detect(const std::vector<float>& levels, OnsetDetector& detector) {
  std::vector<Onset> found;
  for (const float level : levels) {
    if (auto onset = detector.feed(level)) found.push_back(*onset);
  }
  return found;
}

// `quiet` frames at `floor`, then a ramp of `ramp` per frame up to 1, held for `hold` frames.
void add_sound(std::vector<float>& levels, int quiet, float floor, float ramp, int hold) {
  for (int i = 0; i < quiet; ++i) levels.push_back(floor);
  for (float level = ramp; level < 1.0F; level += ramp) levels.push_back(level);
  for (int i = 0; i < hold; ++i) levels.push_back(1.0F);
}

TEST(OnsetDetector, PlacesTheCrossingBetweenFrames) {
  std::vector<float> levels;
  // frames 200.. rise by 0.004: 0.004, 0.008, 0.012 -> the threshold lies half way from frame 201 to 202
  add_sound(levels, 200, 0.0F, 0.004F, 50);
  OnsetDetector detector(kThreshold, kQuiet, kMeasure, kStart);
  const auto found = detect(levels, detector);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0].frame, 201.5, 1e-4);
  // it fades in: 0.012 at the crossing, 0.032 five frames on
  EXPECT_NEAR(found[0].start, 0.032F, 1e-4);
  // the crossing frame 202 and the 20 after it: the ramp reaches 0.092 at frame 222
  EXPECT_NEAR(found[0].peak, 0.092F, 1e-4);
}

TEST(OnsetDetector, TellsASoundCutInFromOneFadingIn) {
  std::vector<float> levels;
  add_sound(levels, 200, 0.0F, 0.004F, 50);
  add_sound(levels, 200, 0.0F, 0.3F, 50);
  OnsetDetector detector(kThreshold, kQuiet, kMeasure, kStart);
  const auto found = detect(levels, detector);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_LT(found[0].start, 0.05F);
  EXPECT_FLOAT_EQ(found[1].start, 1.0F);
}

TEST(OnsetDetector, ASoundCountsOnlyAfterEnoughSilence) {
  struct Case {
    int gap;  // quiet frames between two sounds
    std::size_t onsets;
  };
  for (const Case c : {Case{kQuiet - 1, 1}, Case{kQuiet, 2}, Case{kQuiet * 3, 2}}) {
    std::vector<float> levels;
    add_sound(levels, 200, 0.0F, 0.5F, 30);
    add_sound(levels, c.gap, 0.0F, 0.5F, 30);
    OnsetDetector detector(kThreshold, kQuiet, kMeasure);
    EXPECT_EQ(detect(levels, detector).size(), c.onsets) << c.gap;
  }
}

TEST(OnsetDetector, KeepsTheLoudestSilenceBeforeAnOnset) {
  std::vector<float> levels;
  add_sound(levels, 200, 0.003F, 0.5F, 30);
  // a tail just below the threshold, then a quieter silence
  levels.push_back(0.009F);
  add_sound(levels, 150, 0.002F, 0.5F, 30);
  OnsetDetector detector(kThreshold, kQuiet, kMeasure);
  ASSERT_EQ(detect(levels, detector).size(), 2u);
  EXPECT_FLOAT_EQ(detector.noise_floor(), 0.003F);
}

}  // namespace
