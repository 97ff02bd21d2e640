/*
 * Implements an in-memory BLE backend, adapter and peripheral whose behaviour tests set through
 * scripts and fields. Operations first report to a shared FakeWorld, which fails the test if the
 * registry lock is held at that moment. Many then await a Step that can delay, fail or hang, and
 * afterwards return the configured error or data. Peripherals also log their operations in order
 * and keep weak links to the notification streams they hand out, through which tests push values.
 */
#include "bluetooth_motion/fake_backend.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "bluetooth_motion/protocol.hpp"
#include "bluetooth_motion/registry.hpp"
#include "shell/monotonic_clock.hpp"

namespace bluetooth_motion::testing {

FakeWorld::~FakeWorld() = default;

// ADD_FAILURE marks the test as failed but lets it run on, so one run can collect several
// offending calls. Calls made without the lock leave no trace here.
void FakeWorld::enter(const std::string& operation) {
  if (!registry_lock_held()) return;
  std::lock_guard lock(mutex_);
  under_lock_.push_back(operation);
  ADD_FAILURE() << "backend call under the registry lock: " << operation;
}

// Plays a step in a fixed order: hang, then delay, then outcome. A Fail step with a delay
// therefore waits first and reports its error afterwards.
asio::awaitable<shell::Result<void>> FakeWorld::perform(Step step) {
  if (step.kind == Step::Kind::Hang) {
    auto never = Promise<bool>::make();
    {
      // The promise is kept in hanging_ so that it outlives this scope while nobody resolves it.
      // The lock is released before the await, since a coroutine must not suspend while holding a
      // mutex that another thread may have to release.
      std::lock_guard lock(mutex_);
      hanging_.push_back(never);
    }
    co_await never->wait();
  }
  // Waits on the world's clock, not on real time directly, so the test's clock decides how long it
  // takes.
  if (step.delay.count() > 0) co_await sleep_for(*clock_, step.delay);
  if (step.kind == Step::Kind::Fail) co_return shell::fail(step.error);
  co_return shell::Result<void>{};
}

std::vector<std::string> FakeWorld::calls_under_lock() const {
  std::lock_guard lock(mutex_);
  return under_lock_;
}

// The text must be a valid UUID, because the parse result is dereferenced without a check.
ble::Uuid uuid(std::string_view text) { return *ble::Uuid::parse(text); }

// Keeps the first group only: 0000180f-0000-1000-8000-00805f9b34fb is logged as 0000180f.
std::string short_uuid(const ble::Uuid& u) { return u.text().substr(0, 8); }

namespace {

std::string hex(const ble::Bytes& bytes) {
  std::string out;
  // Two hex digits and the terminator fit in four characters. The bytes 0x01 and 0x00 give "0100",
  // and an empty value gives an empty string.
  char buf[4];
  for (auto b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

}  // namespace

FakePeripheral::FakePeripheral(std::shared_ptr<FakeWorld> world, ble::PeripheralProperties properties)
    : props(std::move(properties)), world_(std::move(world)) {}

void FakePeripheral::record(std::string entry) {
  // The lock check has to read the entry before it is moved into the log.
  world_->enter(entry);
  std::lock_guard lock(mutex_);
  log_.push_back(std::move(entry));
}

std::vector<std::string> FakePeripheral::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::vector<std::string> FakePeripheral::log_of(std::string_view prefix) const {
  std::vector<std::string> out;
  for (const auto& e : log()) {
    if (e.starts_with(prefix)) out.push_back(e);
  }
  return out;
}

void FakePeripheral::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

// A stream counts while somebody still owns it and it has not been closed. The number therefore
// drops when a subscriber lets go, without any call to this class.
int FakePeripheral::open_streams() const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& w : streams_) {
    if (auto s = w.lock(); s && !s->closed()) ++n;
  }
  return n;
}

// Takes one step per call, and an empty script means success. A script with a single failure thus
// fails the first call and lets the second one through.
Step FakePeripheral::next_step(std::deque<Step>& script) {
  std::lock_guard lock(mutex_);
  if (script.empty()) return Step::ok();
  Step s = script.front();
  script.pop_front();
  return s;
}

// Delivers to every stream that is still owned, whether or not the characteristic was subscribed.
// The service id is the motion service for any characteristic.
void FakePeripheral::notify(std::string_view characteristic_uuid, ble::Bytes value,
                            std::optional<double> host_time_ms) {
  // The streams are collected under the lock but pushed to after it is released, so a receiver
  // that wakes up can call this peripheral without meeting a held mutex.
  std::vector<std::shared_ptr<ble::NotificationStream>> open;
  {
    std::lock_guard lock(mutex_);
    for (const auto& w : streams_) {
      if (auto s = w.lock()) open.push_back(s);
    }
  }
  const auto id = uuid(characteristic_uuid);
  // One stamp is taken before the loop, so all streams get the same time.
  const double stamp = host_time_ms.value_or(shell::monotonic_clock_ms());
  for (auto& s : open) s->push(ble::Notification{id, uuid(MOTION_SERVICE_UUID), value, stamp});
}

void FakePeripheral::end_streams() {
  std::lock_guard lock(mutex_);
  // Closed streams stay in the list but no longer count as open. A later notifications() call
  // hands out a fresh one.
  for (const auto& w : streams_) {
    if (auto s = w.lock()) s->close();
  }
}

asio::awaitable<shell::Result<std::optional<ble::PeripheralProperties>>> FakePeripheral::properties() {
  record("properties");
  // Stays in force until the test clears it, unlike a scripted step, which is used up by one call.
  if (properties_error) co_return shell::fail(*properties_error);
  co_return props;
}

asio::awaitable<shell::Result<bool>> FakePeripheral::is_connected() {
  record("is_connected");
  if (is_connected_error) co_return shell::fail(*is_connected_error);
  co_return connected.load();
}

asio::awaitable<shell::Result<void>> FakePeripheral::connect() {
  record("connect");
  auto outcome = co_await world_->perform(next_step(connect_script));
  // The flag changes only after a successful step, so a failed or hanging connect leaves it as it
  // was.
  if (outcome) connected = true;
  co_return outcome;
}

asio::awaitable<shell::Result<void>> FakePeripheral::disconnect() {
  record("disconnect");
  // Leaves the notification streams open. A test that wants them to end with the link must call
  // end_streams() as well.
  connected = false;
  co_return shell::Result<void>{};
}

asio::awaitable<shell::Result<void>> FakePeripheral::discover_services() {
  record("discover");
  co_return co_await world_->perform(next_step(discover_script));
}

asio::awaitable<std::vector<ble::Characteristic>> FakePeripheral::characteristics() {
  record("characteristics");
  co_return chars;
}

// The scripted step comes first and is shared by all characteristics. After it an error for this
// characteristic wins over a stored value, and with neither the read succeeds with no bytes.
asio::awaitable<shell::Result<ble::Bytes>> FakePeripheral::read(const ble::Characteristic& c) {
  record("read " + short_uuid(c.uuid));
  if (auto waited = co_await world_->perform(next_step(read_script)); !waited) co_return shell::fail(waited.error());
  if (auto it = read_errors.find(c.uuid); it != read_errors.end()) co_return shell::fail(it->second);
  if (auto it = values.find(c.uuid); it != values.end()) co_return it->second;
  co_return ble::Bytes{};
}

asio::awaitable<shell::Result<void>> FakePeripheral::write(const ble::Characteristic& c, ble::Bytes value,
                                                           ble::WriteKind kind) {
  // Logged before the error is checked, so failed attempts show up too. A write with response has
  // no suffix, as in "write 8a7e1002 00". The value does not become readable afterwards.
  record("write " + short_uuid(c.uuid) + " " + hex(value) +
         (kind == ble::WriteKind::WithResponse ? "" : " without-response"));
  if (write_error) co_return shell::fail(*write_error);
  co_return shell::Result<void>{};
}

asio::awaitable<shell::Result<void>> FakePeripheral::subscribe(const ble::Characteristic& c) {
  record("subscribe " + short_uuid(c.uuid));
  // The error applies to the motion characteristic alone, so subscribing to status or battery
  // still succeeds.
  if (subscribe_error && c.uuid == uuid(MOTION_CHARACTERISTIC_UUID)) co_return shell::fail(*subscribe_error);
  co_return shell::Result<void>{};
}

asio::awaitable<shell::Result<void>> FakePeripheral::unsubscribe(const ble::Characteristic& c) {
  record("unsubscribe " + short_uuid(c.uuid));
  co_return shell::Result<void>{};
}

asio::awaitable<shell::Result<std::shared_ptr<ble::NotificationStream>>> FakePeripheral::notifications() {
  record("notifications");
  if (refuse_stream) co_return shell::fail("stream refused");
  // The caller receives the only lasting owner. The peripheral keeps a weak pointer, so it cannot
  // keep a dropped stream alive.
  auto stream = std::make_shared<ble::NotificationStream>();
  {
    std::lock_guard lock(mutex_);
    streams_.push_back(stream);
  }
  co_return stream;
}

asio::awaitable<shell::Result<void>> FakeAdapter::start_scan(std::vector<ble::Uuid> filter) {
  world_->enter("start_scan");
  EXPECT_TRUE(filter.empty()) << "the scan asks for every advertiser";
  // Counted before the step runs, so a start that fails is included. The step itself is not used
  // up and applies to each later start as well.
  ++starts;
  co_return co_await world_->perform(start_step);
}

asio::awaitable<shell::Result<void>> FakeAdapter::stop_scan() {
  world_->enter("stop_scan");
  ++stops;
  co_return co_await world_->perform(stop_step);
}

// The list is returned as it stands, whether or not a scan is running. A failing step is reported
// ahead of peripherals_error.
asio::awaitable<shell::Result<std::vector<std::shared_ptr<ble::Peripheral>>>> FakeAdapter::peripherals() {
  world_->enter("peripherals");
  auto outcome = co_await world_->perform(peripherals_step);
  if (!outcome) co_return shell::fail(outcome.error());
  if (peripherals_error) co_return shell::fail(*peripherals_error);
  co_return list;
}

// An empty list is a success here. Only the step or adapters_error makes the listing fail, so
// tests can tell "no adapter" from "cannot list".
asio::awaitable<shell::Result<std::vector<std::shared_ptr<ble::Adapter>>>> FakeBackend::adapters() {
  world_->enter("adapters");
  ++adapter_listings;
  auto outcome = co_await world_->perform(adapters_step);
  if (!outcome) co_return shell::fail(outcome.error());
  if (adapters_error) co_return shell::fail(*adapters_error);
  co_return list;
}

// Sensors differ only in the last byte: 1 gives C4:5E:12:00:00:01.
std::array<std::uint8_t, 6> address_of(std::uint8_t last) { return {0xC4, 0x5E, 0x12, 0x00, 0x00, last}; }

std::shared_ptr<FakePeripheral> make_wrist_sensor(std::shared_ptr<FakeWorld> world, const SensorSetup& setup) {
  ble::PeripheralProperties p;
  p.address = setup.address;
  p.local_name = setup.name;
  // Affects the advertisement only. The characteristics below are present either way, so a test
  // can have a working sensor that does not announce its service.
  if (setup.advertise_service) p.services.push_back(uuid(MOTION_SERVICE_UUID));
  p.manufacturer_data = setup.manufacturer_data;
  p.rssi = setup.rssi;
  auto sensor = std::make_shared<FakePeripheral>(std::move(world), p);
  const auto service = uuid(MOTION_SERVICE_UUID);
  // Ties each characteristic to the motion service. The battery level belongs to another service,
  // so it is built by hand in the list below.
  auto chr = [&](std::string_view id, std::uint8_t props, std::string handle) {
    return ble::Characteristic{uuid(id), service, props, {}, std::move(handle)};
  };
  sensor->chars = {
      chr(MOTION_CHARACTERISTIC_UUID, ble::kPropNotify, "motion"),
      chr(SELECTION_CHARACTERISTIC_UUID, ble::kPropWrite, "selection"),
      chr(STATUS_CHARACTERISTIC_UUID, ble::kPropRead | ble::kPropNotify, "status"),
      ble::Characteristic{uuid(BATTERY_LEVEL_UUID),
                          uuid("0000180f-0000-1000-8000-00805f9b34fb"),
                          ble::kPropRead | ble::kPropNotify,
                          {},
                          "battery"},
  };
  return sensor;
}

}  // namespace bluetooth_motion::testing
