/*
 * Scripted, in-memory implementations of the ble backend, adapter and peripheral interfaces, so
 * tests can drive the motion code without a radio. A backend lists adapters, an adapter lists
 * peripherals, and all of them hold one shared world that supplies the clock for scripted delays.
 * A test fills the public script fields first, lets the code under test run, and then reads the
 * logs and counters. While it runs, the test can also play the sensor: pushing values, ending
 * streams or dropping the link.
 */
#pragma once
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bluetooth_motion/ble_backend.hpp"
#include "bluetooth_motion/clock.hpp"
#include "bluetooth_motion/promise.hpp"

namespace bluetooth_motion::testing {

// How one scripted operation ends.
struct Step {
  enum class Kind { Ok, Fail, Hang };
  Kind kind = Kind::Ok;
  std::string error;
  // Counted on the world's clock, so under a virtual clock a long delay costs no real time. The
  // monitor tests use ok(60s) to hold one battery read open while other work runs.
  Millis delay{0};
  static Step ok(Millis after = Millis{0}) { return {Kind::Ok, {}, after}; }
  static Step fail(std::string text, Millis after = Millis{0}) {
    return {Kind::Fail, std::move(text), after};
  }
  static Step hang() { return {Kind::Hang, {}, Millis{0}}; }
};

// Shared by every fake object: the clock for scripted delays, the calls made
// under the registry lock (there must be none), and operations left hanging.
class FakeWorld {
 public:
  explicit FakeWorld(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}
  ~FakeWorld();

  void enter(const std::string& operation);  // records a call; flags one made under the lock
  asio::awaitable<shell::Result<void>> perform(Step step);
  // The harness destructor expects this list to be empty, so a test that uses the harness also
  // checks the locking rule at teardown.
  std::vector<std::string> calls_under_lock() const;
  Clock& clock() { return *clock_; }

 private:
  std::shared_ptr<Clock> clock_;
  mutable std::mutex mutex_;
  std::vector<std::string> under_lock_;
  // Shared ownership keeps a pending promise alive for as long as the world holds it, even if the
  // operation's caller has gone.
  std::vector<std::shared_ptr<Promise<bool>>> hanging_;
};

// Returns a plain Uuid where ble::Uuid::parse returns an optional, so pass well-formed text. Upper
// and lower case both work.
ble::Uuid uuid(std::string_view text);
std::string short_uuid(const ble::Uuid& uuid);  // first eight hex digits

class FakePeripheral final : public ble::Peripheral {
 public:
  FakePeripheral(std::shared_ptr<FakeWorld> world, ble::PeripheralProperties properties);

  // --- script (set before the run) ---
  std::optional<ble::PeripheralProperties> props;
  // Separate from props because properties() has three outcomes: a value, an empty optional as a
  // successful answer, and an error.
  std::optional<std::string> properties_error;
  std::atomic<bool> connected{false};
  std::optional<std::string> is_connected_error;
  std::deque<Step> connect_script;   // default: ok
  std::deque<Step> discover_script;  // default: ok
  std::vector<ble::Characteristic> chars;
  std::map<ble::Uuid, ble::Bytes> values;
  std::map<ble::Uuid, std::string> read_errors;
  std::deque<Step> read_script;  // default: ok at once
  // Stays in force until reset, unlike a queued Step: the monitor tests set it once and expect a
  // failure in three cycles running.
  std::optional<std::string> write_error;
  std::optional<std::string> subscribe_error;
  bool refuse_stream = false;

  // --- what happened ---
  std::vector<std::string> log() const;
  // Entries begin with the operation's name, so the prefix "write" finds lines such as "write
  // 8a7e1002 01": operation, short uuid, then the bytes in hex.
  std::vector<std::string> log_of(std::string_view prefix) const;
  void clear_log();
  int open_streams() const;

  // --- the sensor's side ---
  // Stamped like the real backend stamps a value on arrival, unless a stamp is given.
  void notify(std::string_view characteristic_uuid, ble::Bytes value,
              std::optional<double> host_time_ms = {});
  void end_streams();
  // Changes the flag and nothing else: open streams stay open and merely fall silent. Use
  // end_streams() for a loss that the stream itself shows.
  void drop_link() { connected = false; }

  asio::awaitable<shell::Result<std::optional<ble::PeripheralProperties>>> properties() override;
  asio::awaitable<shell::Result<bool>> is_connected() override;
  asio::awaitable<shell::Result<void>> connect() override;
  asio::awaitable<shell::Result<void>> disconnect() override;
  asio::awaitable<shell::Result<void>> discover_services() override;
  asio::awaitable<std::vector<ble::Characteristic>> characteristics() override;
  asio::awaitable<shell::Result<ble::Bytes>> read(const ble::Characteristic& c) override;
  asio::awaitable<shell::Result<void>> write(const ble::Characteristic& c, ble::Bytes value,
                                             ble::WriteKind kind) override;
  asio::awaitable<shell::Result<void>> subscribe(const ble::Characteristic& c) override;
  asio::awaitable<shell::Result<void>> unsubscribe(const ble::Characteristic& c) override;
  asio::awaitable<shell::Result<std::shared_ptr<ble::NotificationStream>>> notifications() override;

 private:
  void record(std::string entry);
  Step next_step(std::deque<Step>& script);
  std::shared_ptr<FakeWorld> world_;
  mutable std::mutex mutex_;
  std::vector<std::string> log_;
  // Weak, so listing a stream here does not prolong its life; ownership lies with whoever received
  // it from notifications().
  std::vector<std::weak_ptr<ble::NotificationStream>> streams_;
};

class FakeAdapter final : public ble::Adapter {
 public:
  explicit FakeAdapter(std::shared_ptr<FakeWorld> world) : world_(std::move(world)) {}
  std::vector<std::shared_ptr<ble::Peripheral>> list;
  std::optional<std::string> peripherals_error;
  // One outcome at a time instead of a queue like the peripheral's scripts; assign a new Step to
  // change it.
  Step start_step = Step::ok();
  Step stop_step = Step::ok();
  Step peripherals_step = Step::ok();
  int starts = 0;
  int stops = 0;

  asio::awaitable<shell::Result<void>> start_scan(std::vector<ble::Uuid> filter) override;
  asio::awaitable<shell::Result<void>> stop_scan() override;
  asio::awaitable<shell::Result<std::vector<std::shared_ptr<ble::Peripheral>>>> peripherals() override;

 private:
  std::shared_ptr<FakeWorld> world_;
};

class FakeBackend final : public ble::Backend {
 public:
  explicit FakeBackend(std::shared_ptr<FakeWorld> world) : world_(std::move(world)) {}
  std::vector<std::shared_ptr<ble::Adapter>> list;
  std::optional<std::string> adapters_error;
  Step adapters_step = Step::ok();
  int adapter_listings = 0;

  asio::awaitable<shell::Result<std::vector<std::shared_ptr<ble::Adapter>>>> adapters() override;

 private:
  std::shared_ptr<FakeWorld> world_;
};

// A wrist sensor with the full motion service and default battery values.
struct SensorSetup {
  std::array<std::uint8_t, 6> address{};
  std::optional<std::string> name;
  bool advertise_service = true;
  std::map<std::uint16_t, ble::Bytes> manufacturer_data;
  // Empty stands for a sensor without a signal strength, which differs from any number.
  std::optional<std::int16_t> rssi = -60;
};
std::shared_ptr<FakePeripheral> make_wrist_sensor(std::shared_ptr<FakeWorld> world, const SensorSetup& setup);
std::array<std::uint8_t, 6> address_of(std::uint8_t last);  // C4:5E:12:00:00:<last>

}  // namespace bluetooth_motion::testing
