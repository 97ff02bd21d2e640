#include "audio_device/own_sink.hpp"

namespace audio_device {

std::optional<std::uint32_t> own_sink(const std::vector<SinkInput>& inputs, int self_pid,
                                      const ParentOf& parent_of) {
  std::optional<std::uint32_t> playing;
  std::optional<std::uint32_t> paused;
  for (const auto& input : inputs) {
    if (input.process_id <= 0) continue;
    if (input.process_id != self_pid && parent_of(input.process_id) != self_pid) continue;
    (input.corked ? paused : playing) = input.sink;
  }
  return playing ? playing : paused;
}

double heard_after_ms(bool hardware, std::uint64_t configured_latency_usec, std::uint64_t latency_usec) {
  if (!hardware) return 0.0;
  // A sink that says nothing of its configuration still says how full it is now.
  const auto usec = configured_latency_usec > 0 ? configured_latency_usec : latency_usec;
  return static_cast<double>(usec) / 1000.0;
}

}  // namespace audio_device
