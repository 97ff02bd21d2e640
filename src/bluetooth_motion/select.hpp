#pragma once
#include <asio/awaitable.hpp>
#include <string>
#include <vector>

#include "bluetooth_motion/registry.hpp"
#include "bluetooth_motion/scan.hpp"
#include "shell/app_handle.hpp"

namespace bluetooth_motion {

inline constexpr Millis CONNECT_TIMEOUT{8'000};
inline constexpr Millis DISCOVERY_TIMEOUT{6'000};
inline constexpr Millis DISCONNECT_TIMEOUT{2'000};
inline constexpr Millis RETRY_CONNECT_PAUSE{300};
inline constexpr Millis RECONNECT_PAUSE{400};

// The four characteristics the host uses, picked from a discovery's list.
struct SensorCharacteristics {
  ble::Characteristic motion;
  ble::Characteristic selection;
  std::optional<ble::Characteristic> battery_level;
  std::optional<ble::Characteristic> status;
};

// Error texts name the sensor by `name`.
shell::Result<SensorCharacteristics> pick_characteristics(const std::vector<ble::Characteristic>& found,
                                                          const std::string& name);

// Drops empty ids and repeats, keeping first appearances in order.
std::vector<std::string> dedupe_ids(const std::vector<std::string>& requested);

// Connects one scanned sensor (with its retries), checks its firmware, takes
// its first battery values and starts its notification task.
asio::awaitable<shell::Result<ConnectedMotionSensor>> connect_motion_sensor(shell::AppHandle app,
                                                                            StateHandle state,
                                                                            ScannedMotionSensor entry);

// Makes `requested` the current selection; gives the chosen sensors'
// statuses in order and emits the first one.
asio::awaitable<shell::Result<std::vector<BluetoothMotionStatus>>> connect_selected_sensors(
    std::vector<std::string> requested, shell::AppHandle app, StateHandle state);

}  // namespace bluetooth_motion
