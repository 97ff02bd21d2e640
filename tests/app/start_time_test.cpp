#include "app/start_time.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace app {
namespace {

struct Case {
  std::string text;
  std::optional<std::int64_t> ms;  // what the browser's `new Date(text).getTime()` gives; none: left to it
};

TEST(IsoTimeMs, ReadsTheProgramsFormsAsTheBrowserDoesAndLeavesTheRest) {
  const Case cases[] = {
      {"2026-12-14T09:30:00.000Z", 1797240600000},
      {"2026-12-14T09:30:00.123+08:00", 1797211800123},
      {"2026-12-14T09:30-05:30", 1797260400000},
      {"1969-12-31T23:59:59.999Z", -1},
      {"2024-02-29T00:00:00Z", 1709164800000},
      {"0000-01-01T00:00:00.000Z", -62167219200000},
      // Forms some engine reads, but not surely alike everywhere.
      {"2026-12-14T09:30:00.1234Z", std::nullopt},
      {"2026-12-14T09:30:00", std::nullopt},  // local time
      {"2024-02-30T00:00:00Z", std::nullopt},
      {"2026-12-14T24:00:00Z", std::nullopt},
      {"2026-12-14", std::nullopt},
      {"2026-12-14t09:30:00z", std::nullopt},
      {"+002026-12-14T09:30:00.000Z", std::nullopt},
      {"2026-12-14T09:30:00.000+0800", std::nullopt},
      // Nothing a browser reads either.
      {"2026-12-14T09:30:00.000Z ", std::nullopt},
      {"2026-12-14T09:60:00Z", std::nullopt},
      {"2026-13-14T09:30:00Z", std::nullopt},
      {"", std::nullopt},
      {"yesterday", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(iso_time_ms(c.text), c.ms) << c.text;
}

}  // namespace
}  // namespace app
