#pragma once
#include <functional>
#include <memory>
#include <span>

#include "shell/result.hpp"

namespace audio_device {

// A chunk of what the program's sound output plays, as it arrives.
struct MonitorChunk {
  std::span<const float> samples;  // one channel, -1..1, following the previous chunk's
  double sample_rate = 48000.0;
  double arrived_ms = 0.0;      // the host's monotonic clock when the chunk arrived
  double heard_after_ms = 0.0;  // from being recorded to leaving the speaker (0 on a virtual device)
};

// Records the sound the program itself plays, as the device it plays to
// receives it. The sound server in production (pulse_output_monitor.cpp);
// tests hand in recordings of their own.
class OutputMonitor {
 public:
  virtual ~OutputMonitor() = default;
  // Hands each chunk to on_chunk, on the caller's thread, until stopping()
  // answers true (then ok), or fails: the program plays nothing yet, the
  // server is not reachable, or the recording broke off.
  virtual shell::Result<void> record(const std::function<bool()>& stopping,
                                     const std::function<void(const MonitorChunk&)>& on_chunk) = 0;
};

std::unique_ptr<OutputMonitor> pulse_output_monitor();

}  // namespace audio_device
