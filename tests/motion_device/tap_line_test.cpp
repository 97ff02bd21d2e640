/*
 * Runs sensor lines through parse_tap_line and compares the resulting tap, written by
 * motion_tap_json, with the expected text. A line is taken as a whole or refused as a whole: TAP,
 * the peak, then named fields in any order. Of a repeated name the first counts, even if its value
 * is bad and a later one is good. Unknown and empty fields are skipped.
 */
#include "motion_device/tap_line.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  // Split at commas, and a named field at its first equals sign, so "source==x" gives the source
  // "=x". Without a source field the source is "motion", but "source=" keeps it empty.
  std::string line;
  std::string tap;  // compact motion-tap JSON, or empty for "no tap"
};

// The largest unsigned 64-bit value; one more is refused. The limit is on the value, not the
// digits: a long run of zeros before 42 still gives 42. It must stand above kCases, which uses it
// while being initialised.
const std::string kMax = "18446744073709551615";

// Peak and detection time are plain digits with at most one leading plus, so "+500" and "007" pass
// while "-5", "1.0" and "1e3" fail. The latency is a decimal with a digit on at least one side of
// the point and an optional exponent: "+.5E+2" gives 50.0, but "." and "1e" fail. It may also be
// nan, inf or infinity in any case. Such values have no JSON number and appear as null, as does
// the overflowing 1e999, whereas 1e-999 becomes 0.0.
const Case kCases[] = {
    // The sensor's ordinary line and the examples of its protocol.
    {"TAP,500,detected_us=900,latency_ms=0.4",
     R"({"peakUs":500,"detectedUs":900,"latencyMs":0.4,"source":"motion"})"},
    {"TAP,+500,source=,latency_ms=-2.5e0,extra,detected_us=007",
     R"({"peakUs":500,"detectedUs":7,"latencyMs":-2.5,"source":""})"},
    {"TAP,1,detected_us=2,latency_ms=3,source=clap",
     R"({"peakUs":1,"detectedUs":2,"latencyMs":3.0,"source":"clap"})"},
    {"TAP,1,source==x\"y,detected_us=2,latency_ms=3",
     R"({"peakUs":1,"detectedUs":2,"latencyMs":3.0,"source":"=x\"y"})"},
    {"TAP,1,detected_us=2,latency_ms=3,source=左手",
     R"({"peakUs":1,"detectedUs":2,"latencyMs":3.0,"source":"左手"})"},
    {"TAP,1,detected_us=2,latency_ms=3,", R"({"peakUs":1,"detectedUs":2,"latencyMs":3.0,"source":"motion"})"},
    {"TAP,1,,detected_us=2,latency_ms=3", R"({"peakUs":1,"detectedUs":2,"latencyMs":3.0,"source":"motion"})"},
    // Field 1 and the commas around it.
    {"tap,500,detected_us=900,latency_ms=0.4", ""},
    {"TAP", ""},
    {"TAP,", ""},
    {"TAP ,500,detected_us=900,latency_ms=0.4", ""},
    {"TAP, 500,detected_us=900,latency_ms=0.4", ""},
    {"XTAP,500,detected_us=900,latency_ms=0.4", ""},
    // Trimming: Unicode white space at both ends only.
    {" \t TAP,500,detected_us=900,latency_ms=0.4 \x0B\x0C",
     R"({"peakUs":500,"detectedUs":900,"latencyMs":0.4,"source":"motion"})"},
    {"\u3000\u00A0TAP,1,detected_us=2,latency_ms=3,source=a b\u2028\u0085",
     R"({"peakUs":1,"detectedUs":2,"latencyMs":3.0,"source":"a b"})"},
    {"\u200BTAP,1,detected_us=2,latency_ms=3", ""},  // zero-width space is no white space
    // The peak.
    {"TAP,-5,detected_us=2,latency_ms=3", ""},
    {"TAP,+,detected_us=2,latency_ms=3", ""},
    {"TAP,1.0,detected_us=2,latency_ms=3", ""},
    {"TAP,1e3,detected_us=2,latency_ms=3", ""},
    {"TAP,++1,detected_us=2,latency_ms=3", ""},
    {"TAP,1 000,detected_us=2,latency_ms=3", ""},
    {"TAP," + kMax + ",detected_us=" + kMax + ",latency_ms=0",
     R"({"peakUs":18446744073709551615,"detectedUs":18446744073709551615,"latencyMs":0.0,"source":"motion"})"},
    {"TAP,18446744073709551616,detected_us=2,latency_ms=3", ""},
    {"TAP,99999999999999999999,detected_us=2,latency_ms=3", ""},
    {"TAP,000000000000000000000042,detected_us=2,latency_ms=3",
     R"({"peakUs":42,"detectedUs":2,"latencyMs":3.0,"source":"motion"})"},
    // Required named fields and their values.
    {"TAP,1,latency_ms=3", ""},
    {"TAP,1,detected_us=2", ""},
    {"TAP,1,detected_us=,latency_ms=3", ""},
    {"TAP,1,detected_us=2,latency_ms=", ""},
    {"TAP,1,detected_us=2,latency_ms=3ms", ""},
    {"TAP,1,detected_us=-2,latency_ms=3", ""},
    {"TAP,1,Detected_us=2,latency_ms=3", ""},
    {"TAP,1,detected_us=x,detected_us=2,latency_ms=3", ""},
    {"TAP,1,detected_us=2,latency_ms=1.5,latency_ms=bad",
     R"({"peakUs":1,"detectedUs":2,"latencyMs":1.5,"source":"motion"})"},
    {"TAP,1,detected_us=2,latency_ms=3,source=a,source=b",
     R"({"peakUs":1,"detectedUs":2,"latencyMs":3.0,"source":"a"})"},
    // The decimal grammar of the latency.
    {"TAP,1,detected_us=2,latency_ms=nan",
     R"({"peakUs":1,"detectedUs":2,"latencyMs":null,"source":"motion"})"},
    {"TAP,1,detected_us=2,latency_ms=INF",
     R"({"peakUs":1,"detectedUs":2,"latencyMs":null,"source":"motion"})"},
    {"TAP,1,detected_us=2,latency_ms=-Infinity",
     R"({"peakUs":1,"detectedUs":2,"latencyMs":null,"source":"motion"})"},
    {"TAP,1,detected_us=2,latency_ms=1e999",
     R"({"peakUs":1,"detectedUs":2,"latencyMs":null,"source":"motion"})"},
    {"TAP,1,detected_us=2,latency_ms=1e-999",
     R"({"peakUs":1,"detectedUs":2,"latencyMs":0.0,"source":"motion"})"},
    {"TAP,1,detected_us=2,latency_ms=.5", R"({"peakUs":1,"detectedUs":2,"latencyMs":0.5,"source":"motion"})"},
    {"TAP,1,detected_us=2,latency_ms=1.", R"({"peakUs":1,"detectedUs":2,"latencyMs":1.0,"source":"motion"})"},
    {"TAP,1,detected_us=2,latency_ms=+.5E+2",
     R"({"peakUs":1,"detectedUs":2,"latencyMs":50.0,"source":"motion"})"},
    {"TAP,1,detected_us=2,latency_ms=0.1",
     R"({"peakUs":1,"detectedUs":2,"latencyMs":0.1,"source":"motion"})"},
    {"TAP,1,detected_us=2,latency_ms=.", ""},
    {"TAP,1,detected_us=2,latency_ms=1e", ""},
    {"TAP,1,detected_us=2,latency_ms=0x10", ""},
    {"TAP,1,detected_us=2,latency_ms=1_000", ""},
    {"TAP,1,detected_us=2,latency_ms=nan(1)", ""},
    {"TAP,1,detected_us=2,latency_ms=infin", ""},
    {"TAP,1,detected_us=2,latency_ms= 3", ""},
    // Strict UTF-8: nothing invalid is repaired.
    {"TAP,1,detected_us=2,latency_ms=3,source=\xFF", ""},
    {"\xFFTAP,1,detected_us=2,latency_ms=3", ""},
    {"TAP,1,detected_us=2,latency_ms=3,source=\xC0\xAF", ""},      // overlong
    {"TAP,1,detected_us=2,latency_ms=3,source=\xED\xA0\x80", ""},  // surrogate
    {"TAP,1,detected_us=2,latency_ms=3,source=\xE4\xB8", ""},      // cut short
    {"", ""},
};

TEST(ParseTapLine, FollowsTheLineGrammar) {
  for (const auto& c : kCases) {
    // UTF-8 is checked for the whole line, so one bad byte in the optional source loses the tap.
    auto tap = motion_device::parse_tap_line(c.line);
    if (c.tap.empty()) {
      // White space is forgiven only at the two ends of the line: "TAP, 500" and "latency_ms= 3"
      // are refused, while the blank inside "source=a b" is kept.
      EXPECT_FALSE(tap.has_value()) << "line: " << c.line;
    } else {
      ASSERT_TRUE(tap.has_value()) << "line: " << c.line;
      // Comparing text rather than fields also fixes the order of the keys and the number format,
      // such as 3.0 for a latency of "3".
      EXPECT_EQ(motion_device::motion_tap_json(*tap).dump(), c.tap) << "line: " << c.line;
    }
  }
}

TEST(ParseTapLine, LatencyKeepsTheNearestDouble) {
  // This is the double right above the one nearest to 0.3, so a parser that rounds even slightly
  // would return its neighbour.
  auto tap = motion_device::parse_tap_line("TAP,1,detected_us=2,latency_ms=0.30000000000000004");
  ASSERT_TRUE(tap);
  // Exact equality is meant here; a tolerance would hide the error this test looks for.
  EXPECT_EQ(tap->latency_ms, 0.30000000000000004);
  // The writer must keep all 17 significant digits as well, or the value would change on its way
  // out.
  EXPECT_EQ(motion_device::motion_tap_json(*tap).dump(),
            R"({"peakUs":1,"detectedUs":2,"latencyMs":0.30000000000000004,"source":"motion"})");
}

}  // namespace
