#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "motion_device/serial_port.hpp"

namespace motion_device {

// The held USB connection. The open port belongs to the reader thread; the
// two flags are all the command shares with it.
struct MotionDeviceConnection {
  std::string port_name;
  std::shared_ptr<std::atomic<bool>> stop;
  std::shared_ptr<std::atomic<bool>> alive;
};

// Managed state of the USB wrist sensor. Only connect_motion_device locks it.
struct MotionDeviceState {
  explicit MotionDeviceState(std::shared_ptr<SerialPorts> serial_ports) : ports(std::move(serial_ports)) {}

  std::mutex mutex;
  bool poisoned = false;  // a holder failed; stays set for the run
  std::optional<MotionDeviceConnection> connection;
  std::shared_ptr<SerialPorts> ports;
};

}  // namespace motion_device
