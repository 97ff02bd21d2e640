/*
 * Decodes the wrist sensor's advertisements and notification values into structs, and derives text
 * and milliseconds from decoded fields. Each decoder checks the length before it reads, and the
 * two percent helpers differ in whether a 0 counts as a reading.
 */
#include "bluetooth_motion/protocol.hpp"

#include <algorithm>

namespace bluetooth_motion {
namespace {

constexpr std::uint16_t kMinMillivolts = 2500;
constexpr std::uint16_t kMaxMillivolts = 4500;
constexpr std::uint8_t kFlagExternalPower = 0x01;
constexpr std::uint8_t kFlagCharging = 0x02;
constexpr std::uint8_t kFlagMillivoltsValid = 0x04;

// The caller must have checked that at + 1 is inside the view. Bytes 3C 0F give 0x0F3C, which is
// 3900.
std::uint16_t u16(ByteView v, std::size_t at) { return static_cast<std::uint16_t>(v[at] | (v[at + 1] << 8)); }

std::uint32_t u32(ByteView v, std::size_t at) {
  return static_cast<std::uint32_t>(v[at]) | (static_cast<std::uint32_t>(v[at + 1]) << 8) |
         (static_cast<std::uint32_t>(v[at + 2]) << 16) | (static_cast<std::uint32_t>(v[at + 3]) << 24);
}

bool millivolts_in_range(std::uint16_t mv) { return mv >= kMinMillivolts && mv <= kMaxMillivolts; }

std::optional<std::uint8_t> percent_1_to_100(std::uint8_t p) {
  if (p >= 1 && p <= 100) return p;
  return std::nullopt;
}

std::optional<std::uint8_t> percent_0_to_100(std::uint8_t p) {
  if (p <= 100) return p;
  return std::nullopt;
}

}  // namespace

std::optional<SensorAdvertisement> parse_sensor_advertisement(ByteView d) {
  if (d.size() < 6 || d[0] != 0x43 || d[1] != 0x56) return std::nullopt;
  if (d[2] != 1 && d[2] != 2) return std::nullopt;
  SensorAdvertisement ad;
  ad.version = d[2];
  ad.short_id_word = u16(d, 4);
  // A version 2 payload shorter than 9 bytes has no flags at index 8, so it is read like version
  // 1: charging and external power stay empty, meaning unknown rather than false.
  if (ad.version == 1 || d.size() < 9) {
    ad.battery.percent = percent_1_to_100(d[3]);
    return ad;
  }
  const std::uint8_t flags = d[8];
  ad.battery.external_power = (flags & kFlagExternalPower) != 0;
  ad.battery.charging = (flags & kFlagCharging) != 0;
  const std::uint16_t mv = u16(d, 6);
  // A percent of 0 is kept only beside a valid voltage. Flags 0x05 with 3900 mV and percent 0 give
  // 0 percent, on external power, not charging.
  if ((flags & kFlagMillivoltsValid) != 0 && millivolts_in_range(mv)) {
    ad.battery.millivolts = mv;
    ad.battery.percent = percent_0_to_100(d[3]);
  } else {
    ad.battery.percent = percent_1_to_100(d[3]);
  }
  return ad;
}

std::optional<SensorBatteryReading> decode_status_frame(ByteView v) {
  if (v.size() < 5 || v[0] != 1) return std::nullopt;
  const std::uint8_t flags = v[4];
  const std::uint16_t mv = u16(v, 2);
  // Unlike an advertisement, a status frame without a usable voltage is dropped whole, flags
  // included.
  if ((flags & kFlagMillivoltsValid) == 0 || !millivolts_in_range(mv)) return std::nullopt;
  SensorBatteryReading r;
  r.millivolts = mv;
  r.percent = percent_0_to_100(v[1]);
  r.external_power = (flags & kFlagExternalPower) != 0;
  r.charging = (flags & kFlagCharging) != 0;
  return r;
}

std::optional<std::uint8_t> decode_battery_level(ByteView v) {
  if (v.empty()) return std::nullopt;
  return percent_1_to_100(v[0]);
}

std::optional<TapFrame> decode_tap_frame(ByteView v) {
  if (v.size() < 16 || v[0] != 1 || (v[1] != 1 && v[1] != 2)) return std::nullopt;
  TapFrame f;
  f.gesture = v[1];
  f.sequence = u16(v, 2);
  f.peak_us = u32(v, 4);
  f.detected_us = u32(v, 8);
  // A battery byte of 0 or above 100 empties this field alone; the tap still counts.
  f.battery_percent = percent_1_to_100(v[14]);
  return f;
}

double tap_latency_ms(const TapFrame& frame) {
  // A peak at 0xFFFFFF00 and a detection at 0x00000100 differ by 0x200, so 0.512 ms.
  const std::uint32_t diff = frame.detected_us - frame.peak_us;  // wraps like the sensor clock
  return static_cast<double>(diff) / 1000.0;
}

std::string_view tap_source(const TapFrame& frame) { return frame.gesture == 1 ? "clap" : "punch"; }

std::string short_id_text(std::uint16_t word) {
  static constexpr char digits[] = "0123456789ABCDEF";
  return {digits[(word >> 12) & 0xF], digits[(word >> 8) & 0xF], digits[(word >> 4) & 0xF],
          digits[word & 0xF]};
}

bool is_wrist_sensor(const ble::PeripheralProperties& p) {
  const auto service = ble::Uuid::parse(MOTION_SERVICE_UUID);
  if (service && std::ranges::find(p.services, *service) != p.services.end()) return true;
  if (p.local_name && p.local_name->starts_with(SENSOR_NAME_PREFIX)) return true;
  // The company id alone is not enough; its data must also parse as a sensor advertisement.
  const auto it = p.manufacturer_data.find(SENSOR_COMPANY_ID);
  return it != p.manufacturer_data.end() && parse_sensor_advertisement(it->second).has_value();
}

}  // namespace bluetooth_motion
