/*
 * Table tests for two plain functions: one picks the sink the program plays to from the list of
 * playing streams, the other gives the delay in milliseconds until a sink's sound is heard.
 * Process parentage comes from a lookup passed in, so no real processes are needed.
 */
#include "audio_device/own_sink.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {

using audio_device::SinkInput;

TEST(OwnSink, IsTheSinkTheProgramsNewestPlayingStreamPlaysTo) {
  constexpr int self = 100;
  // 200 is a child of the program and counts as its own; 400 is a grandchild and does not.
  const std::map<int, int> parents{{200, self}, {300, 1}, {400, 200}};
  const auto parent_of = [&](int pid) { return parents.contains(pid) ? parents.at(pid) : 0; };
  const struct {
    const char* name;
    std::vector<SinkInput> inputs;
    std::optional<std::uint32_t> sink;
  } cases[] = {
      {"nothing plays", {}, std::nullopt},
      {"the web process plays", {{3, 200, false}}, 3u},
      {"the program itself plays", {{4, self, false}}, 4u},
      {"only other programs play", {{3, 300, false}, {5, 400, false}, {6, 0, false}}, std::nullopt},
      {"a paused stream, when nothing of ours plays", {{7, 200, true}}, 7u},
      {"a playing stream before a paused one", {{2, 200, false}, {7, 200, true}}, 2u},
      {"the newest of two playing", {{2, 200, false}, {9, self, false}}, 9u},
      {"ours among others", {{1, 300, false}, {8, 200, false}, {5, 300, false}}, 8u},
  };
  for (const auto& c : cases) EXPECT_EQ(audio_device::own_sink(c.inputs, self, parent_of), c.sink) << c.name;
}

// A configured latency above zero wins over the measured one: 25000 and 12000 give 25.0 ms, while
// 0 and 12500 fall back to 12.5 ms.
TEST(OwnSink, IsHeardAfterAHardwareSinksBufferOnly) {
  const struct {
    const char* name;
    bool hardware;
    std::uint64_t configured_usec;
    std::uint64_t latency_usec;
    double heard_after_ms;
  } cases[] = {
      {"a virtual sink has no speaker", false, 25000, 12000, 0.0},
      {"a sound card plays its buffer first", true, 25000, 12000, 25.0},
      {"a card that says only how full it is", true, 0, 12500, 12.5},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(audio_device::heard_after_ms(c.hardware, c.configured_usec, c.latency_usec),
                     c.heard_after_ms)
        << c.name;
  }
}

}  // namespace
