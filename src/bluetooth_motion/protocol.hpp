#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bluetooth_motion/ble_types.hpp"

namespace bluetooth_motion {

// The wrist sensor's over-the-air formats. Every multi-byte field is
// little-endian; a value that does not decode yields nothing.
inline constexpr std::string_view MOTION_SERVICE_UUID = "8a7e1000-86ef-4b58-8be5-1f3c6b7eaa01";
inline constexpr std::string_view MOTION_CHARACTERISTIC_UUID = "8a7e1001-86ef-4b58-8be5-1f3c6b7eaa01";
inline constexpr std::string_view SELECTION_CHARACTERISTIC_UUID = "8a7e1002-86ef-4b58-8be5-1f3c6b7eaa01";
inline constexpr std::string_view STATUS_CHARACTERISTIC_UUID = "8a7e1003-86ef-4b58-8be5-1f3c6b7eaa01";
inline constexpr std::string_view BATTERY_LEVEL_UUID = "00002a19-0000-1000-8000-00805f9b34fb";
inline constexpr std::uint16_t SENSOR_COMPANY_ID = 0xFFFF;
inline constexpr std::string_view SENSOR_NAME_PREFIX = "CV Sensor ";

enum class SelectionByte : std::uint8_t { Released = 0x00, Selected = 0x01, NotSelected = 0x02 };

struct SensorBatteryReading {
  std::optional<std::uint16_t> millivolts;
  std::optional<std::uint8_t> percent;
  std::optional<bool> external_power;
  std::optional<bool> charging;
  bool operator==(const SensorBatteryReading&) const = default;
};

// A reading that holds a percent alone (Battery Level values, tap frames).
inline SensorBatteryReading percent_only(std::uint8_t percent) {
  SensorBatteryReading r;
  r.percent = percent;
  return r;
}

struct SensorAdvertisement {
  std::uint8_t version = 0;
  SensorBatteryReading battery;
  std::uint16_t short_id_word = 0;
};

struct TapFrame {
  std::uint8_t gesture = 0;
  std::uint16_t sequence = 0;
  std::uint32_t peak_us = 0;
  std::uint32_t detected_us = 0;
  std::optional<std::uint8_t> battery_percent;
};

using ByteView = std::span<const std::uint8_t>;

std::optional<SensorAdvertisement> parse_sensor_advertisement(ByteView data);
std::optional<SensorBatteryReading> decode_status_frame(ByteView value);
std::optional<std::uint8_t> decode_battery_level(ByteView value);
std::optional<TapFrame> decode_tap_frame(ByteView value);

// (detected − peak) modulo 2^32, in milliseconds.
double tap_latency_ms(const TapFrame& frame);
// "clap" for gesture 1, "punch" for gesture 2.
std::string_view tap_source(const TapFrame& frame);
// Four upper-case hexadecimal digits, zero-padded.
std::string short_id_text(std::uint16_t word);

// What the scan looks at to recognise a wrist sensor.
bool is_wrist_sensor(const ble::PeripheralProperties& properties);

}  // namespace bluetooth_motion
