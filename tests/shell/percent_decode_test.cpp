/*
 * Runs percent_decode over a table: escapes become raw bytes, so %E6%8A%A5 gives the three UTF-8
 * bytes of one character, while a cut-off escape, non-hex digits and an encoded NUL give no value.
 */
#include "shell/percent_decode.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PercentDecode, DecodesWhatTheBrowserEncodes) {
  const struct {
    const char* in;
    const char* out;  // nullptr: refused
  } cases[] = {
      {"%2Ftmp%2Fa%20b.png", "/tmp/a b.png"},
      {"%E6%8A%A5.pdf", "报.pdf"},
      {"plain", "plain"},
      {"%2", nullptr},
      {"%zz", nullptr},
      {"a%00b", nullptr},
  };
  for (const auto& c : cases) {
    auto r = shell::percent_decode(c.in);
    EXPECT_EQ(r.has_value(), c.out != nullptr) << c.in;
    if (r && c.out) {
      EXPECT_EQ(*r, c.out);
    }
  }
}

}  // namespace
