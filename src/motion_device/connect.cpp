/*
 * Keeps at most one stored connection to the sensor. A connect call holds the state's lock
 * throughout: it reports the stored connection while its reader is alive, and otherwise lists the
 * ports, opens the first match and hands it to a detached reader thread.
 */
#include "motion_device/connect.hpp"

#include <exception>
#include <system_error>
#include <thread>

#include "motion_device/motion_device_status.hpp"
#include "motion_device/port_choice.hpp"
#include "motion_device/reader.hpp"
#include "shell/state_arg.hpp"

namespace motion_device {
namespace {

constexpr const char* kStateUnavailable = "腕部设备连接状态不可用";

// Needs state.mutex held. Failures of listing, opening or thread start come back as error results
// and leave the state usable; other exceptions reach the caller, which poisons the state.
shell::Result<shell::json> connect_locked(MotionDeviceState& state,
                                          const std::shared_ptr<shell::EventSink>& events) {
  if (state.connection) {
    if (state.connection->alive->load()) {
      return motion_device_status_json({true, state.connection->port_name, kDeviceName});
    }
    // The old reader clears alive only after its read loop has ended, so there is nothing to wait
    // for. It co-owns the flags, so dropping them here does not invalidate them.
    state.connection->stop->store(true);
    state.connection.reset();
  }

  auto ports = state.ports->list();
  if (!ports) return shell::fail(ports.error());
  const SerialPortInfo* chosen = nullptr;
  for (const auto& port : *ports) {
    if (is_motion_device_port(port)) {
      chosen = &port;
      break;
    }
  }
  // Finding no sensor is a normal answer with connected false, not an error.
  if (!chosen) return motion_device_status_json({false, std::nullopt, std::nullopt});

  const std::string device_name = motion_device_name(*chosen);
  auto port = state.ports->open(chosen->name);
  if (!port) return shell::fail("无法打开腕部设备：" + port.error());

  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto alive = std::make_shared<std::atomic<bool>>(true);
  try {
    // The thread gets its own copies of the arguments and the port itself, so it can outlive this
    // call.
    std::thread(read_motion_device_lines, events, chosen->name, std::move(*port), stop, alive).detach();
  } catch (const std::system_error& e) {
    // Nothing is stored; the port closes with the failed thread's arguments.
    return shell::fail("无法启动腕部设备读取：" + std::string(e.what()));
  }
  // Stored only once the thread has started, so a stored connection has had a reader to clear
  // alive.
  state.connection = MotionDeviceConnection{chosen->name, stop, alive};

  const MotionDeviceStatus status{true, chosen->name, device_name};
  (void)emit_motion_device_status(events.get(), status);
  return motion_device_status_json(status);
}

}  // namespace

shell::Result<shell::json> connect_motion_device(MotionDeviceState& state,
                                                 const std::shared_ptr<shell::EventSink>& events) {
  std::lock_guard lock(state.mutex);
  if (state.poisoned) return shell::fail(kStateUnavailable);
  try {
    return connect_locked(state, events);
  } catch (const std::exception&) {
    // From now on a connect call answers this error before it touches the ports.
    state.poisoned = true;
    return shell::fail(kStateUnavailable);
  }
}

void connect_motion_device_command(shell::Invoke& invoke) {
  auto state = shell::state_arg<MotionDeviceState>(invoke);
  if (!state) return invoke.responder.error(state.error());
  auto answer = connect_motion_device(**state, invoke.app.events);
  if (answer) {
    invoke.responder.ok(std::move(*answer));
  } else {
    invoke.responder.error(std::move(answer.error()));
  }
}

}  // namespace motion_device
