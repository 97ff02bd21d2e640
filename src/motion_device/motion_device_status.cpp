/*
 * Turns a connection status into JSON and sends it as an event. A null sink or a standard
 * exception during sending becomes an error result, so the reader thread can drop a failed event
 * and still finish its own shutdown.
 */
#include "motion_device/motion_device_status.hpp"

#include <exception>

namespace motion_device {
namespace {
shell::json optional_text(const std::optional<std::string>& text) {
  return text ? shell::json(*text) : shell::json(nullptr);
}
}  // namespace

shell::json motion_device_status_json(const MotionDeviceStatus& status) {
  shell::json out = shell::json::object();
  out["connected"] = status.connected;
  out["portName"] = optional_text(status.port_name);
  out["deviceName"] = optional_text(status.device_name);
  return out;
}

shell::Result<void> emit_motion_device_status(shell::EventSink* events, const MotionDeviceStatus& status) {
  if (!events) return shell::fail("no event sink");
  try {
    events->emit("motion-device-status", motion_device_status_json(status));
  } catch (const std::exception& e) {
    return shell::fail(e.what());
  }
  return {};
}

}  // namespace motion_device
