/*
 * Wires the fakes, the recording sink and the state together, and steps an io_context in virtual
 * time by running ready work, firing the next deadline and repeating.
 */
#include "bluetooth_motion/harness.hpp"

namespace bluetooth_motion::testing {

std::vector<shell::json> RecordingSink::payloads(std::string_view event) const {
  std::vector<shell::json> out;
  for (const auto& line : timeline()) {
    auto space = line.find(' ');
    // Compares the whole name before the first blank, so an event whose name merely starts the
    // same is not matched.
    if (line.compare(0, space, event) == 0) out.push_back(shell::json::parse(line.substr(space + 1)));
  }
  return out;
}

Harness::Harness() {
  backend->list = {adapter};
  app.events = sink;
  state = std::make_shared<BluetoothMotionState>(backend, clock);
}

Harness::~Harness() { EXPECT_TRUE(world->calls_under_lock().empty()); }

std::shared_ptr<FakePeripheral> Harness::add_sensor(std::uint8_t last, std::optional<std::string> name) {
  auto sensor = make_wrist_sensor(world, SensorSetup{.address = address_of(last),
                                                    .name = std::move(name),
                                                    .advertise_service = true,
                                                    .manufacturer_data = {},
                                                    .rssi = -60});
  adapter->list.push_back(sensor);
  return sensor;
}

void Harness::settle() {
  for (;;) {
    // poll() leaves the context stopped once it runs out of work, and a stopped context would
    // return 0 at once without running newly spawned work.
    context.restart();
    if (context.poll() == 0) return;
  }
}

void Harness::advance(Millis duration) {
  const Millis end = clock->now() + duration;
  settle();
  for (;;) {
    auto next = clock->next_deadline();
    // A deadline exactly at the end still fires. Work run by settle() may set new deadlines, so
    // the next one is asked for again in each round.
    if (!next || *next > end) break;
    clock->fire_next();
    settle();
  }
  clock->set_now(end);
}

std::string compact(const shell::json& value) { return value.dump(); }

}  // namespace bluetooth_motion::testing
