/*
 * Decides whether a listed port is the sensor and which name to show for it. USB descriptors are
 * tried first; the port name is the last resort, for USB ports whose descriptors did not match as
 * well as for other kinds.
 */
#include "motion_device/port_choice.hpp"

#include <algorithm>
#include <array>

#include "motion_device/motion_device_status.hpp"

namespace motion_device {
namespace {

// ASCII lower-casing gives the same matches as full Unicode lower-casing for
// these needles: no non-ASCII letter lower-cases to any of their letters.
std::string lower_ascii(std::string text) {
  std::ranges::transform(text, text.begin(), [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

// The needle must already be lower case, since only the text is converted. Absent text does not
// match.
bool lower_contains(const std::optional<std::string>& text, std::string_view needle) {
  return text && lower_ascii(*text).find(needle) != std::string::npos;
}

constexpr std::array<std::uint16_t, 3> kSeeedProductIds{0x0065, 0x8065, 0x0165};

}  // namespace

bool is_motion_device_port(const SerialPortInfo& port) {
  if (port.kind == SerialPortInfo::Kind::Usb) {
    if (lower_contains(port.product, "xiao nrf52840 sense plus")) return true;
    // Both must hold: the manufacturer with an unlisted product id does not match here, though the
    // port name may still do so below.
    if (lower_contains(port.manufacturer, "seeed") &&
        std::ranges::find(kSeeedProductIds, port.usb_product_id) != kSeeedProductIds.end()) {
      return true;
    }
  }
  return port.name.find("usbmodem") != std::string::npos;
}

std::string motion_device_name(const SerialPortInfo& port) {
  if (port.kind == SerialPortInfo::Kind::Usb) {
    if (port.product) return *port.product;
    if (port.manufacturer) return *port.manufacturer;
  }
  return kDeviceName;
}

}  // namespace motion_device
