#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "audio_device/process_parent.hpp"

namespace audio_device {

// A stream playing into the sound server, as far as choosing the sink to
// listen to goes.
struct SinkInput {
  std::uint32_t sink = 0;
  int process_id = 0;  // 0 when the stream names no process
  bool corked = false;
};

// The sink the program's own sound plays to: the sink of its newest playing
// stream (of this process or a child, as the web process is), else of its
// newest paused one. The server lists streams oldest first.
std::optional<std::uint32_t> own_sink(const std::vector<SinkInput>& inputs, int self_pid,
                                      const ParentOf& parent_of);

// How long after the sink's monitor has a sample the speaker plays it. A
// hardware sink fills its buffer to the configured latency at each write, and
// the monitor gets the sound as it is written; a virtual sink has no speaker.
double heard_after_ms(bool hardware, std::uint64_t configured_latency_usec, std::uint64_t latency_usec);

}  // namespace audio_device
