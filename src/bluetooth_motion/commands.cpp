/*
 * Answers the bridge commands that scan for, select, release and report on motion sensors. An
 * entry takes the shared state and its arguments from the invoke, then spawns a coroutine body
 * whose JSON or error text goes to the responder. A missing state, argument or runtime is answered
 * with an error before a body runs. The release and status bodies copy what they need inside
 * with_registry callbacks and make their Bluetooth calls outside them, since those calls suspend.
 */
#include "bluetooth_motion/commands.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include "bluetooth_motion/select.hpp"
#include "shell/args.hpp"
#include "shell/state_arg.hpp"

namespace bluetooth_motion {
namespace {

// Holds the responder by value, because the coroutine can still be running after the entry that
// received the invoke has returned.
asio::awaitable<void> answer(shell::Responder responder, asio::awaitable<shell::Result<shell::json>> body) {
  auto result = co_await std::move(body);
  if (result) {
    responder.ok(std::move(*result));
  } else {
    responder.error(std::move(result.error()));
  }
}

// An asio awaitable does nothing until it is awaited, so without a runtime the body is dropped
// unstarted and the error is the one answer.
void spawn_answer(shell::Invoke& invoke, asio::awaitable<shell::Result<shell::json>> body) {
  if (!invoke.app.runtime) {
    invoke.responder.error("async runtime unavailable for command `" + invoke.name + "`");
    return;
  }
  asio::co_spawn(invoke.app.runtime->executor(), answer(invoke.responder, std::move(body)), asio::detached);
}

// Calls start before returning, which is what lets the entries' lambdas capture invoke by
// reference.
template <class Start>
void run_with_state(shell::Invoke& invoke, Start start) {
  auto state = shell::state_arg<BluetoothMotionState>(invoke);
  if (!state) {
    invoke.responder.error(state.error());
    return;
  }
  start(*state);
}

}  // namespace

asio::awaitable<shell::Result<shell::json>> scan_devices_body(StateHandle state) {
  auto scanned = co_await scan_motion_sensors(std::move(state));
  if (!scanned) co_return shell::fail(scanned.error());
  shell::json list = shell::json::array();
  for (auto& sensor : *scanned) {
    sensor.peripheral.reset();
    list.push_back(write_bluetooth_motion_device(sensor.device));
  }
  co_return list;
}

asio::awaitable<shell::Result<shell::json>> select_device_body(shell::AppHandle app, StateHandle state,
                                                               std::string device_id) {
  std::vector<std::string> one{std::move(device_id)};
  auto statuses = co_await connect_selected_sensors(std::move(one), std::move(app), std::move(state));
  if (!statuses) co_return shell::fail(statuses.error());
  // Answers one status object, not an array; front() relies on a successful selection holding at
  // least one status.
  co_return bluetooth_motion_status_body(std::move(statuses->front()));
}

// Refuses a bad list before connecting to anything: {"A"}, {"A", "A"} and {"A", ""} all get
// kPairText, while {"A", "B"} goes on in the order given.
asio::awaitable<shell::Result<shell::json>> select_devices_body(shell::AppHandle app, StateHandle state,
                                                                std::vector<std::string> device_ids) {
  // An empty id would quietly turn a pair into a single sensor.
  if (device_ids.size() != 2 || device_ids[0] == device_ids[1] || device_ids[0].empty() ||
      device_ids[1].empty()) {
    co_return shell::fail(std::string(kPairText));
  }
  auto statuses = co_await connect_selected_sensors(std::move(device_ids), std::move(app), std::move(state));
  if (!statuses) co_return shell::fail(statuses.error());
  shell::json list = shell::json::array();
  for (const auto& status : *statuses) list.push_back(write_bluetooth_motion_status(status));
  co_return list;
}

asio::awaitable<shell::Result<shell::json>> disconnect_devices_body(shell::AppHandle app, StateHandle state) {
  // Kept apart from selection runs, so a release cannot interleave with one.
  auto pass = co_await state->selection_gate().enter();
  auto copies = state->with_registry([](BluetoothMotionRegistry& r) {
    r.selected_ids.clear();
    // Stops the monitor and forgets its flag in one step. The monitor reads the flag inside the
    // selection gate, held here, so it cannot write a selection byte after the released one.
    if (auto stop = std::exchange(r.monitor_stop, nullptr)) stop->store(true);
    std::vector<ConnectedMotionSensor> list;
    for (auto& [id, record] : r.devices) {
      // The copy must come before the mark is cleared: the loop below uses the copy's selected
      // value to decide whether to unsubscribe from motion data.
      list.push_back(clone_connected_sensor(record));
      record.selected = false;
    }
    return list;
  });
  for (const auto& sensor : copies) {
    // Goes to every registered sensor, selected or not, and a failed write does not end the loop.
    ble::Bytes released{static_cast<std::uint8_t>(SelectionByte::Released)};
    co_await sensor.peripheral->write(sensor.selection_characteristic, std::move(released),
                                      ble::WriteKind::WithResponse);
    if (sensor.selected) co_await sensor.peripheral->unsubscribe(sensor.motion_characteristic);
  }
  BluetoothMotionStatus released;
  emit_bluetooth_motion_status(app, released);
  co_return bluetooth_motion_status_body(released);
}

asio::awaitable<shell::Result<shell::json>> status_body(StateHandle state) {
  struct Found {
    BluetoothMotionStatus status;
    // Null when there is no link to query: either nothing is selected, or the first selected id
    // has no record.
    std::shared_ptr<ble::Peripheral> peripheral;
  };
  auto found = state->with_registry([](BluetoothMotionRegistry& r) -> Found {
    if (r.selected_ids.empty()) return {};
    auto it = r.devices.find(r.selected_ids.front());
    if (it == r.devices.end()) {
      Found unavailable;
      unavailable.status.message = std::string(kSelectedUnavailableText);
      return unavailable;
    }
    return {status_of(it->second), it->second.peripheral};
  });
  if (!found.peripheral) co_return bluetooth_motion_status_body(std::move(found.status));

  // The link query runs outside the registry lock; the record's values are
  // read again afterwards so the answer shows them as of just after it.
  auto connected = co_await found.peripheral->is_connected();
  auto status = state->with_registry([&](BluetoothMotionRegistry& r) {
    auto it = r.devices.find(*found.status.device_id);
    // The record may have been removed or replaced during the query. A different peripheral means
    // the answer belongs to the old link, so the status read before the query is used instead.
    if (it != r.devices.end() && it->second.peripheral == found.peripheral) return status_of(it->second);
    return found.status;
  });
  // A failed query counts as not connected, whatever the record says.
  status.connected = connected.value_or(false);
  co_return bluetooth_motion_status_body(std::move(status));
}

void scan_bluetooth_motion_devices(shell::Invoke& invoke) {
  run_with_state(invoke,
                 [&](StateHandle state) { spawn_answer(invoke, scan_devices_body(std::move(state))); });
}

void select_bluetooth_motion_device(shell::Invoke& invoke) {
  run_with_state(invoke, [&](StateHandle state) {
    auto id = shell::required_arg<std::string>(invoke, "deviceId");
    if (!id) return invoke.responder.error(id.error());
    spawn_answer(invoke, select_device_body(invoke.app, std::move(state), std::move(*id)));
  });
}

void select_bluetooth_motion_devices(shell::Invoke& invoke) {
  run_with_state(invoke, [&](StateHandle state) {
    auto ids = shell::required_arg<std::vector<std::string>>(invoke, "deviceIds");
    if (!ids) return invoke.responder.error(ids.error());
    spawn_answer(invoke, select_devices_body(invoke.app, std::move(state), std::move(*ids)));
  });
}

void disconnect_bluetooth_motion_devices(shell::Invoke& invoke) {
  run_with_state(invoke, [&](StateHandle state) {
    spawn_answer(invoke, disconnect_devices_body(invoke.app, std::move(state)));
  });
}

void bluetooth_motion_status(shell::Invoke& invoke) {
  run_with_state(invoke, [&](StateHandle state) { spawn_answer(invoke, status_body(std::move(state))); });
}

}  // namespace bluetooth_motion
