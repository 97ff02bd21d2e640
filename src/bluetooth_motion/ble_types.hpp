#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bluetooth_motion/uuid.hpp"

namespace bluetooth_motion::ble {

using Bytes = std::vector<std::uint8_t>;

// Characteristic property bits as the central library reports them.
inline constexpr std::uint8_t kPropBroadcast = 0x01;
inline constexpr std::uint8_t kPropRead = 0x02;
inline constexpr std::uint8_t kPropWriteWithoutResponse = 0x04;
inline constexpr std::uint8_t kPropWrite = 0x08;
inline constexpr std::uint8_t kPropNotify = 0x10;
inline constexpr std::uint8_t kPropIndicate = 0x20;
inline constexpr std::uint8_t kPropAuthenticatedSignedWrites = 0x40;
inline constexpr std::uint8_t kPropExtendedProperties = 0x80;

// One GATT characteristic as service discovery described it. `handle` is
// the backend's own reference (an object path for BlueZ).
struct Characteristic {
  Uuid uuid;
  Uuid service_uuid;
  std::uint8_t properties = 0;
  std::vector<Uuid> descriptors;
  std::string handle;
};

struct PeripheralProperties {
  std::array<std::uint8_t, 6> address{};  // most significant byte first, as displayed
  std::optional<std::string> local_name;
  std::vector<Uuid> services;
  std::map<std::uint16_t, Bytes> manufacturer_data;
  std::optional<std::int16_t> rssi;
};

struct Notification {
  Uuid uuid;
  Uuid service_uuid;
  Bytes value;
  // Host monotonic ms when the backend received the value, before any queue.
  double host_time_ms = 0;
};

enum class WriteKind { WithResponse, WithoutResponse };

}  // namespace bluetooth_motion::ble
