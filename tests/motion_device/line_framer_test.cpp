/*
 * Feeds chunks of bytes to a LineFramer and checks both the lines handed to the callback and the
 * number of bytes still waiting for a newline.
 */
#include "motion_device/line_framer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  const char* name;
  std::vector<std::string> reads;
  std::vector<std::string> lines;
  std::size_t pending;
};

std::vector<Case> cases() {
  // A line holds at most 1024 bytes. One more byte is dropped together with those held, and a new
  // line starts behind it: 1024 a's and "bcdef\n" lose the b too and give "cdef".
  const std::string k1024(1024, 'a');
  return {
      {"crlf ends a line", {"TAP,1\r\n"}, {"TAP,1"}, 0},
      {"cr alone never ends a line", {"a\rb\r"}, {}, 2},
      {"cr inside a word is dropped", {"T\rAP\n"}, {"TAP"}, 0},
      {"several lines in one read", {"a\nb\nc"}, {"a", "b"}, 1},
      {"a line split over reads is joined", {"TA", "P,1", "\n"}, {"TAP,1"}, 0},
      {"empty lines are handed on", {"\n\n"}, {"", ""}, 0},
      {"1024 bytes are kept", {k1024 + "\n"}, {k1024}, 0},
      {"crs do not count toward the cap", {k1024 + "\r\r\n"}, {k1024}, 0},
      {"the 1025th byte empties the line", {k1024 + "b\n"}, {""}, 0},
      {"the tail of a long line is a new line", {k1024 + "bcdef\n"}, {"cdef"}, 0},
      {"1030 bytes leave their last five", {k1024 + "x" + "12345\n"}, {"12345"}, 0},
  };
}

TEST(LineFramer, CutsBytesIntoLines) {
  for (const auto& c : cases()) {
    // A fresh framer for each case, or pending bytes would run into the next one.
    motion_device::LineFramer framer;
    std::vector<std::string> lines;
    for (const auto& read : c.reads) {
      framer.feed(std::span(reinterpret_cast<const std::uint8_t*>(read.data()), read.size()),
                  [&](std::string_view line) { lines.emplace_back(line); });
    }
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(framer.pending(), c.pending) << c.name;
  }
}

}  // namespace
