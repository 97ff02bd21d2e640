#pragma once
#include <asio/awaitable.hpp>
#include <memory>
#include <vector>

#include "bluetooth_motion/ble_types.hpp"
#include "bluetooth_motion/notification_stream.hpp"
#include "shell/result.hpp"

namespace bluetooth_motion::ble {

// The Bluetooth LE central, as the wrist-sensor code needs it. Every
// operation may be awaited from any worker thread; errors carry the
// library's display text. Implementations: BlueZ over D-Bus, and a fake
// under tests/.
class Peripheral {
 public:
  virtual ~Peripheral() = default;
  virtual asio::awaitable<shell::Result<std::optional<PeripheralProperties>>> properties() = 0;
  virtual asio::awaitable<shell::Result<bool>> is_connected() = 0;
  virtual asio::awaitable<shell::Result<void>> connect() = 0;
  virtual asio::awaitable<shell::Result<void>> disconnect() = 0;
  virtual asio::awaitable<shell::Result<void>> discover_services() = 0;
  // The characteristics found by the last discovery, in the library's order.
  virtual asio::awaitable<std::vector<Characteristic>> characteristics() = 0;
  virtual asio::awaitable<shell::Result<Bytes>> read(const Characteristic& c) = 0;
  virtual asio::awaitable<shell::Result<void>> write(const Characteristic& c, Bytes value,
                                                     WriteKind kind) = 0;
  virtual asio::awaitable<shell::Result<void>> subscribe(const Characteristic& c) = 0;
  virtual asio::awaitable<shell::Result<void>> unsubscribe(const Characteristic& c) = 0;
  // A stream of every subscribed characteristic's notifications; it ends
  // when the peripheral goes away.
  virtual asio::awaitable<shell::Result<std::shared_ptr<NotificationStream>>> notifications() = 0;
};

class Adapter {
 public:
  virtual ~Adapter() = default;
  virtual asio::awaitable<shell::Result<void>> start_scan(std::vector<Uuid> service_filter) = 0;
  virtual asio::awaitable<shell::Result<void>> stop_scan() = 0;
  virtual asio::awaitable<shell::Result<std::vector<std::shared_ptr<Peripheral>>>> peripherals() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual asio::awaitable<shell::Result<std::vector<std::shared_ptr<Adapter>>>> adapters() = 0;
};

}  // namespace bluetooth_motion::ble
