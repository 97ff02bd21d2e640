#pragma once
#include <asio/awaitable.hpp>
#include <memory>
#include <string>
#include <vector>

#include "bluetooth_motion/registry.hpp"

namespace bluetooth_motion {

inline constexpr Millis SCAN_DEADLINE{20'000};
inline constexpr Millis SCAN_LISTEN_WINDOW{600};
inline constexpr Millis STOP_SCAN_TIMEOUT{1'000};
inline constexpr std::string_view DEFAULT_SENSOR_NAME = "CV 腕部传感器";
inline constexpr std::string_view kScanTimeoutText =
    "蓝牙扫描超时；首次使用请在系统提示中点「允许」，并确认系统蓝牙已打开";

struct ScannedMotionSensor {
  std::shared_ptr<ble::Peripheral> peripheral;
  BluetoothMotionDevice device;
};

// "C4:5E:12:00:AB:7F": the id of a sensor everywhere in the host.
std::string address_text(const std::array<std::uint8_t, 6>& address);

// The scan entry of a recognised peripheral. `record` is the copied registry
// record under the same id, if any; `connected` is only filled in from it
// (the scan asks the peripheral when there is no record).
BluetoothMotionDevice build_device_entry(const ble::PeripheralProperties& properties,
                                         const ConnectedMotionSensor* record,
                                         const std::vector<std::string>& selected_ids);

// Selected first, then by the name's bytes; nothing else takes part.
bool compare_scanned_sensors(const ScannedMotionSensor& a, const ScannedMotionSensor& b);
void insertion_sort_scanned_sensors(std::vector<ScannedMotionSensor>& list);
void sort_scanned_sensors(std::vector<ScannedMotionSensor>& list);

// One scan pass under SCAN_DEADLINE. The caller must not hold the registry.
asio::awaitable<shell::Result<std::vector<ScannedMotionSensor>>> scan_motion_sensors(StateHandle state);

}  // namespace bluetooth_motion
