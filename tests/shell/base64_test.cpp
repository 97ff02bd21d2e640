/*
 * Checks that encoding and decoding undo each other, and which spellings the decoder accepts.
 */
#include "shell/base64.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Base64, RoundTripsEveryLength) {
  // Lengths 0 to 39 cover empty data and each remainder by three, hence no, one and two padding
  // signs.
  for (size_t n = 0; n < 40; ++n) {
    std::vector<std::uint8_t> data(n);
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(i * 37 + 11);
    auto back = shell::base64_decode(shell::base64_encode(data));
    ASSERT_TRUE(back.has_value()) << n;
    EXPECT_EQ(*back, data) << n;
  }
}

TEST(Base64, DecodesPaddedUnpaddedAndWrappedText) {
  using namespace std::string_literals;
  // ignore lists characters to skip, even inside a group. A lone "a" fails, as its 6 bits make no
  // byte.
  const struct {
    const char* text;
    const char* ignore;
    bool ok;
    std::string decoded;
  } cases[] = {
      {"AAEC/w==", "", true, "\x00\x01\x02\xff"s},
      {"AAEC/w", "", true, "\x00\x01\x02\xff"s},
      {"aG\nk=\n", "\n", true, "hi"},
      {"aG\nk=", "", false, ""},
      {"@@@@", "", false, ""},
      {"a", "", false, ""},
      {"aGk=aGk=", "", false, ""},
  };
  for (const auto& c : cases) {
    auto r = shell::base64_decode(c.text, c.ignore);
    ASSERT_EQ(r.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(std::string(r->begin(), r->end()), c.decoded) << c.text;
    }
  }
}

}  // namespace
