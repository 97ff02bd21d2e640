#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "bluetooth_motion/protocol.hpp"
#include "shell/app_handle.hpp"
#include "shell/json.hpp"

namespace bluetooth_motion {

struct BluetoothMotionStatus {
  bool connected = false;
  std::optional<std::string> device_id;
  std::optional<std::string> device_name;
  std::optional<std::uint8_t> battery_percent;
  std::optional<std::uint16_t> battery_millivolts;
  std::optional<bool> battery_charging;
  std::optional<bool> external_power;
  std::optional<std::string> message;
  bool operator==(const BluetoothMotionStatus&) const = default;
};

struct BluetoothMotionDevice {
  std::string id;
  std::string name;
  std::string short_id;
  std::optional<std::uint8_t> battery_percent;
  std::optional<std::uint16_t> battery_millivolts;
  std::optional<bool> battery_charging;
  std::optional<bool> external_power;
  std::optional<std::int16_t> rssi;
  bool connected = false;
  bool selected = false;
};

// The two battery members shared by scan entries and statuses, so both
// spell and write them alike; an absent value is null.
void write_battery_percent_field(shell::json& object, std::optional<std::uint8_t> percent);
void write_battery_millivolts_field(shell::json& object, std::optional<std::uint16_t> millivolts);

// Compact objects with every key present, in the order the page relies on.
shell::json write_bluetooth_motion_status(const BluetoothMotionStatus& status);
shell::json write_bluetooth_motion_device(const BluetoothMotionDevice& device);
shell::json bluetooth_motion_status_body(BluetoothMotionStatus status);

// The Bluetooth variant of the motion-tap payload; `hostTimeMs` comes last.
shell::json motion_tap_json(const TapFrame& frame, const std::string& device_id,
                            const std::string& device_name, double host_time_ms);

inline constexpr const char* kStatusEvent = "bluetooth-motion-status";
inline constexpr const char* kTapEvent = "motion-tap";

// Delivery failures are dropped: the page just misses that one event.
void emit_bluetooth_motion_status(const shell::AppHandle& app, BluetoothMotionStatus status);

}  // namespace bluetooth_motion
