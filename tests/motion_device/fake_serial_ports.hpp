/*
 * Lets a test decide what a port listing returns, or that it fails, and remembers the names that
 * were opened. One mutex guards the listing, its error text and the record, so the test may change
 * ports while another thread lists or opens them.
 */
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "motion_device/serial_port.hpp"
#include "motion_device/tty_port.hpp"

// A port listing the test controls; opening goes to the real terminal opener
// so the reader runs over a real pseudo-terminal.
class FakeSerialPorts : public motion_device::SerialPorts {
 public:
  shell::Result<std::vector<motion_device::SerialPortInfo>> list() override {
    std::lock_guard lock(mutex);
    // A non-empty error text wins over ports, even if ports has entries.
    if (!list_error.empty()) return shell::fail(list_error);
    return ports;
  }
  shell::Result<std::unique_ptr<motion_device::SerialPort>> open(const std::string& name) override {
    {
      // The lock ends with this block, so the open below runs without it; failed opens are
      // recorded too.
      std::lock_guard lock(mutex);
      opened.push_back(name);
    }
    return motion_device::open_tty_port(name);
  }

  void set_ports(std::vector<motion_device::SerialPortInfo> listed) {
    std::lock_guard lock(mutex);
    ports = std::move(listed);
  }
  std::vector<std::string> opened_names() {
    std::lock_guard lock(mutex);
    return opened;
  }

  std::mutex mutex;
  std::vector<motion_device::SerialPortInfo> ports;
  std::string list_error;
  std::vector<std::string> opened;
};

inline motion_device::SerialPortInfo sensor_port(
    const std::string& name, std::optional<std::string> product = "XIAO nRF52840 Sense Plus") {
  return {name, motion_device::SerialPortInfo::Kind::Usb, 0x8065, "Seeed", std::move(product)};
}
