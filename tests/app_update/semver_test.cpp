/*
 * Version texts are parsed and compared in both directions along a sorted list, and malformed
 * texts must not parse.
 */
#include "app_update/semver.hpp"

#include <gtest/gtest.h>

namespace {

int compare(const char* a, const char* b) {
  auto x = app_update::parse_semver(a);
  auto y = app_update::parse_semver(b);
  EXPECT_TRUE(x && y) << a << " " << b;
  return app_update::compare_precedence(*x, *y);
}

TEST(SemVer, OrdersByPrecedence) {
  // Each is lower than the next (the ordering example of SemVer 2.0.0 and more).
  const char* ascending[] = {
      "0.9.9",      "0.159.0",      "1.0.0-alpha",   "1.0.0-alpha.1", "1.0.0-alpha.beta",
      "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",    "1.0.0",
      "1.0.1",      "1.2.0",        "1.10.0",        "2.0.0"};
  // Comparing neighbours both ways catches an order that holds in one direction only. `beta.2`
  // before `beta.11` needs numeric parts compared as numbers; as text, 11 would come first.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    EXPECT_LT(compare(ascending[i], ascending[i + 1]), 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(compare(ascending[i + 1], ascending[i]), 0) << ascending[i + 1] << " > " << ascending[i];
  }
  // Build metadata after `+` does not count, so these tie.
  EXPECT_EQ(compare("1.0.0+build.1", "1.0.0+build.2"), 0);
  EXPECT_EQ(compare("1.0.0-rc.1+x", "1.0.0-rc.1"), 0);
}

TEST(SemVer, RefusesWhatIsNotAVersion) {
  // The last text has 20 digits and exceeds the largest 64-bit number, 18446744073709551615; it is
  // refused, not wrapped.
  for (const char* text :
       {"", "1", "1.0", "1.0.0.0", "v1.0.0", "01.0.0", "1.00.0", "1.0.0-", "1.0.0-01", "1.0.0+", "1.0.0-a..b",
        "1.0.0-ä", " 1.0.0", "1.0.x", "-1.0.0", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(app_update::parse_semver(text)) << text;
  }
  for (const char* text : {"0.159.0", "1.0.0-0A.is.legal", "1.0.0-x-y-z.--", "1.0.0+0.build.1-rc.10000aaa"}) {
    EXPECT_TRUE(app_update::parse_semver(text)) << text;
  }
}

}  // namespace
