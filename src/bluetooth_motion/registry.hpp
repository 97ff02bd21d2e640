#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "bluetooth_motion/async_gate.hpp"
#include "bluetooth_motion/ble_backend.hpp"
#include "bluetooth_motion/clock.hpp"
#include "bluetooth_motion/protocol.hpp"
#include "bluetooth_motion/status_json.hpp"

namespace bluetooth_motion {

using StopFlag = std::shared_ptr<std::atomic<bool>>;
inline StopFlag make_stop_flag() { return std::make_shared<std::atomic<bool>>(false); }

struct BatteryFields {
  std::optional<std::uint8_t> percent;
  std::optional<std::uint16_t> millivolts;
  std::optional<bool> charging;
  std::optional<bool> external_power;
  bool operator==(const BatteryFields&) const = default;
};

// One connected wrist sensor. Copies share `peripheral` and `stop` with the
// record they were taken from; everything else is a snapshot.
struct ConnectedMotionSensor {
  std::string id;
  std::string name;
  std::string short_id;
  std::optional<std::int16_t> rssi;
  std::shared_ptr<ble::Peripheral> peripheral;
  StopFlag stop = make_stop_flag();
  ble::Characteristic motion_characteristic;
  ble::Characteristic selection_characteristic;
  std::optional<ble::Characteristic> battery_level_characteristic;
  std::optional<ble::Characteristic> status_characteristic;
  BatteryFields battery;
  bool selected = false;
};

inline ConnectedMotionSensor clone_connected_sensor(const ConnectedMotionSensor& record) { return record; }

struct BluetoothMotionRegistry {
  std::vector<std::string> selected_ids;
  std::unordered_map<std::string, ConnectedMotionSensor> devices;
  std::shared_ptr<ble::Adapter> adapter;
  StopFlag monitor_stop;
};

// Applies the present fields of `reading`; true when any field changed.
bool merge_battery_reading(BatteryFields& fields, const SensorBatteryReading& reading);

BluetoothMotionStatus status_of(const ConnectedMotionSensor& record);

shell::Result<std::vector<ConnectedMotionSensor>> collect_selected_sensors(
    const std::vector<std::string>& ids, const std::vector<ConnectedMotionSensor>& records);

// Puts a freshly connected sensor's record under its id. A record it
// replaces has its notification task told to stop, so one sensor never has
// two tasks delivering its taps.
void register_sensor(BluetoothMotionRegistry& registry, ConnectedMotionSensor record);

bool contains_id(const std::vector<std::string>& ids, const std::string& id);

// True on this thread while it is inside with_registry; the fake backend
// uses it to prove no radio work happens under the lock.
bool registry_lock_held();

// The shared state of the wrist sensors: the registry behind one lock, the
// central library, the clock, and the gate that keeps selection and release
// runs apart.
class BluetoothMotionState {
 public:
  BluetoothMotionState(std::shared_ptr<ble::Backend> backend, std::shared_ptr<Clock> clock);

  // The only way to the registry. `f` runs synchronously under the lock, so
  // it cannot await anything: no radio, timer, event or scan can happen
  // inside a critical section.
  template <class F>
  decltype(auto) with_registry(F&& f) {
    using R = std::invoke_result_t<F&&, BluetoothMotionRegistry&>;
    static_assert(!is_awaitable<R>::value, "registry sections must not suspend");
    std::lock_guard lock(mutex_);
    LockMark mark;
    return std::forward<F>(f)(registry_);
  }

  ble::Backend& backend() { return *backend_; }
  Clock& clock() { return *clock_; }
  AsyncGate& selection_gate() { return gate_; }

 private:
  template <class T>
  struct is_awaitable : std::false_type {};
  template <class T>
  struct is_awaitable<asio::awaitable<T>> : std::true_type {};

  struct LockMark {
    LockMark();
    ~LockMark();
  };

  std::mutex mutex_;
  BluetoothMotionRegistry registry_;
  std::shared_ptr<ble::Backend> backend_;
  std::shared_ptr<Clock> clock_;
  AsyncGate gate_;
};

using StateHandle = std::shared_ptr<BluetoothMotionState>;

}  // namespace bluetooth_motion
