#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/result.hpp"

namespace motion_device {

// A serial port as the system lists it, as far as the port choice needs it.
struct SerialPortInfo {
  enum class Kind { Usb, Other };
  std::string name;
  Kind kind = Kind::Other;
  std::uint16_t usb_product_id = 0;
  std::optional<std::string> manufacturer;
  std::optional<std::string> product;
};

struct ReadOutcome {
  enum class Kind { Bytes, TimedOut, Failed };
  Kind kind = Kind::TimedOut;
  std::size_t count = 0;  // for Bytes; may be 0
};

// An open port, owned by one reader. Closing is the destructor.
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Waits at most the port's read time-out; returns as soon as any byte is there.
  virtual ReadOutcome read(std::span<std::uint8_t> buffer) = 0;
};

// The system's serial ports: listing in the system's order, and opening one
// at 115200 8N1, no flow control, 100 ms read time-out.
class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  virtual shell::Result<std::vector<SerialPortInfo>> list() = 0;
  virtual shell::Result<std::unique_ptr<SerialPort>> open(const std::string& name) = 0;
};

}  // namespace motion_device
