#include "timing_rig/beat_grid.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using timing_rig::BeatGrid;

constexpr double kPeriod = 500.0;

TEST(BeatGrid, TheLeadInAnchorsTheGrid) {
  BeatGrid grid(kPeriod, 3);
  // a stray sound, then the lead-in: the stray one is not part of it
  EXPECT_FALSE(grid.add_onset(100.0).has_value());
  EXPECT_FALSE(grid.add_onset(1000.0).has_value());
  EXPECT_FALSE(grid.add_onset(1500.0).has_value());
  EXPECT_FALSE(grid.ready());
  EXPECT_EQ(grid.add_onset(2000.0), std::optional<long>(0));
  ASSERT_TRUE(grid.ready());
  EXPECT_DOUBLE_EQ(grid.predict(1.0), 2500.0);
  EXPECT_DOUBLE_EQ(grid.predict(2.5), 3250.0);
}

TEST(BeatGrid, BeatsStandInForALeadInSpoiltBySoundsBetween) {
  BeatGrid grid(kPeriod, 3);
  // the first click came out late, and notes sound between the beats from the first beat on
  for (const double t : {1300.0, 1500.0, 2000.0, 2250.0}) EXPECT_FALSE(grid.add_onset(t).has_value()) << t;
  EXPECT_EQ(grid.add_onset(2500.0), std::optional<long>(0));
  EXPECT_DOUBLE_EQ(grid.predict(1.0), 3000.0);
}

TEST(BeatGrid, ALouderAnchorIsTheFirstBeatAfterAQuieterCountInHeardWholeOrInPart) {
  struct Case {
    const char* name;
    std::vector<double> count_in;  // the quieter clicks heard before the first beat at 2000
  };
  for (const Case& c : {Case{"whole", {500.0, 1000.0, 1500.0}}, Case{"its first click lost", {1000.0, 1500.0}}}) {
    BeatGrid grid(kPeriod, 2, 0.15, 4, 1.2);
    for (const double t : c.count_in) EXPECT_FALSE(grid.add_onset(t, 0.7).has_value()) << c.name << " " << t;
    EXPECT_EQ(grid.add_onset(2000.0, 1.0), std::optional<long>(0)) << c.name;
    EXPECT_DOUBLE_EQ(grid.predict(1.0), 2500.0) << c.name;
  }
}

TEST(BeatGrid, OnsetsOnTheGridKeepItInPhaseAndOthersAreLeftOut) {
  struct Case {
    double t;
    std::optional<long> position;
  };
  BeatGrid grid(kPeriod, 3, 0.15, 2);
  for (const double t : {1000.0, 1500.0, 2000.0}) grid.add_onset(t);
  const Case cases[] = {
      {2250.0, std::nullopt},  // between beats (an off-beat note)
      {2502.0, 1},
      {3004.0, 2},
      {3100.0, std::nullopt},  // too far from beat 2 and 3
      {4000.0, 4},             // a beat left silent is no reason to lose phase
  };
  for (const auto& c : cases) EXPECT_EQ(grid.add_onset(c.t), c.position) << c.t;
  // the phase is the mean of the last two residuals (4 and 0 ms)
  EXPECT_DOUBLE_EQ(grid.predict(5.0), 2000.0 + 5 * kPeriod + 2.0);
}

}  // namespace
