#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/result.hpp"

namespace audio_device {

enum class SampleFormat { I8, I16, I32, I64, U8, U16, U32, U64, F32, F64 };

// "I16", "F32", ... as error texts show them.
const char* sample_format_name(SampleFormat format);

struct InputConfig {
  std::uint16_t channels = 1;     // at least 1
  std::uint32_t sample_rate = 0;  // Hz
  SampleFormat format = SampleFormat::F32;
};

// Two instants of one packet on the library's monotonic clock.
struct StreamInstant {
  std::int64_t seconds = 0;
  std::uint32_t nanos = 0;  // below 1e9
};
struct PacketInstants {
  StreamInstant capture;   // when the device captured the packet
  StreamInstant callback;  // when the library called back
};

// Called on the capture thread once per packet: interleaved samples in the
// stream's format, `sample_count` samples in all (the last frame may be short).
using DataCallback =
    std::function<void(const void* samples, std::size_t sample_count, const PacketInstants&)>;
using ErrorCallback = std::function<void(const std::string& error)>;

// A built input stream. Destroying it stops the capture and waits until no
// callback runs any more.
class InputStream {
 public:
  virtual ~InputStream() = default;
  virtual shell::Result<void> play() = 0;
};

class InputDevice {
 public:
  virtual ~InputDevice() = default;
  virtual shell::Result<InputConfig> default_input_config() = 0;
  virtual shell::Result<std::unique_ptr<InputStream>> build_input_stream(const InputConfig& config,
                                                                         DataCallback on_data,
                                                                         ErrorCallback on_error) = 0;
};

// The audio library as the host uses it.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // The system's default capture device; empty when there is none or the
  // query fails.
  virtual std::unique_ptr<InputDevice> default_input_device() = 0;
};

}  // namespace audio_device
