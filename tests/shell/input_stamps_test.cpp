/*
 * Checks how a 32-bit millisecond stamp is placed on a wider millisecond clock, or refused when it
 * is missing or implausible.
 */
#include "shell/input_stamps.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

TEST(InputMoment, PlacesTheStampOnTheClockOrRefusesIt) {
  constexpr double kWrap = 4294967296.0;  // 2^32 ms
  // An accepted stamp lands in the middle of its millisecond, hence the .5. Just before the wrap,
  // 0xFFFFFFFE is 2^32 - 2, so at kWrap + 1.2 it means kWrap - 2 + 0.5 = kWrap - 1.5. A stamp of
  // 0, one 10 ms ahead and one 5000 ms old give nothing.
  const struct {
    const char* name;
    std::uint32_t time;
    double now;
    std::optional<double> moment;
  } cases[] = {
      {"a press 3 ms ago", 1'000'000, 1'000'003.7, 1'000'000.5},
      {"a press in the same millisecond", 1'000'000, 1'000'000.2, 1'000'000.5},
      {"a clock past one wrap of the stamp", 500, kWrap + 503.1, kWrap + 500.5},
      {"a stamp taken just before the wrap", 0xFFFFFFFEu, kWrap + 1.2, kWrap - 1.5},
      {"no stamp", 0, 1'000'000.0, std::nullopt},
      {"a stamp from the future", 1'000'010, 1'000'000.0, std::nullopt},
      {"a stamp from long ago", 1'000'000, 1'005'000.0, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = shell::input_moment_ms(c.time, c.now);
    ASSERT_EQ(got.has_value(), c.moment.has_value()) << c.name;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.moment) << c.name;
    }
  }
}

}  // namespace
