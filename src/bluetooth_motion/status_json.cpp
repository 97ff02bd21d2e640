/*
 * Builds the JSON objects for sensor statuses, scan entries and taps, and sends status events to
 * the page. Statuses and scan entries share the battery helpers, and optional values go through
 * one null conversion. Status events use the same writer as the status body, so the two have the
 * same shape.
 */
#include "bluetooth_motion/status_json.hpp"

namespace bluetooth_motion {
namespace {

// The test is for presence, not for truth: a held 0 or false is written as such, and only an empty
// optional becomes null.
template <class T>
shell::json or_null(const std::optional<T>& value) {
  return value ? shell::json(*value) : shell::json(nullptr);
}

}  // namespace

void write_battery_percent_field(shell::json& object, std::optional<std::uint8_t> percent) {
  object["batteryPercent"] = or_null(percent);
}

void write_battery_millivolts_field(shell::json& object, std::optional<std::uint16_t> millivolts) {
  object["batteryMillivolts"] = or_null(millivolts);
}

shell::json write_bluetooth_motion_status(const BluetoothMotionStatus& s) {
  shell::json o = shell::json::object();
  o["connected"] = s.connected;
  o["deviceId"] = or_null(s.device_id);
  o["deviceName"] = or_null(s.device_name);
  write_battery_percent_field(o, s.battery_percent);
  write_battery_millivolts_field(o, s.battery_millivolts);
  o["batteryCharging"] = or_null(s.battery_charging);
  o["externalPower"] = or_null(s.external_power);
  o["message"] = or_null(s.message);
  return o;
}

// The id and names are plain strings here, so an empty one is written as "" where a status would
// have null.
shell::json write_bluetooth_motion_device(const BluetoothMotionDevice& d) {
  shell::json o = shell::json::object();
  o["id"] = d.id;
  o["name"] = d.name;
  o["shortId"] = d.short_id;
  write_battery_percent_field(o, d.battery_percent);
  write_battery_millivolts_field(o, d.battery_millivolts);
  o["batteryCharging"] = or_null(d.battery_charging);
  o["externalPower"] = or_null(d.external_power);
  o["rssi"] = or_null(d.rssi);
  o["connected"] = d.connected;
  o["selected"] = d.selected;
  return o;
}

shell::json bluetooth_motion_status_body(BluetoothMotionStatus status) {
  return write_bluetooth_motion_status(status);
}

// Latency and source are computed from the frame, while the device and host time are supplied by
// the caller.
shell::json motion_tap_json(const TapFrame& frame, const std::string& device_id,
                            const std::string& device_name, double host_time_ms) {
  shell::json o = shell::json::object();
  o["peakUs"] = frame.peak_us;
  o["detectedUs"] = frame.detected_us;
  o["latencyMs"] = tap_latency_ms(frame);
  o["source"] = tap_source(frame);
  o["sequence"] = frame.sequence;
  o["deviceId"] = device_id;
  o["deviceName"] = device_name;
  o["hostTimeMs"] = host_time_ms;
  return o;
}

// The conversion sits inside the try as well, so an exception while building the object is dropped
// like one from the emit.
void emit_bluetooth_motion_status(const shell::AppHandle& app, BluetoothMotionStatus status) {
  try {
    app.emit(kStatusEvent, write_bluetooth_motion_status(status));
  } catch (...) {
    // A lost status event is not worth failing the caller over.
  }
}

}  // namespace bluetooth_motion
