#pragma once
#include <asio/any_io_executor.hpp>

#include "bluetooth_motion/registry.hpp"
#include "shell/app_handle.hpp"

namespace bluetooth_motion {

inline constexpr Millis MONITOR_INTERVAL{1'000};

// Starts the status monitor, detached: about once a second it reads every
// connected sensor's battery, reports changes of selected sensors, and
// writes each sensor its selection byte again (inside the selection gate,
// never once `stop` is set). Ends when `stop` is found set or the selection
// is empty at the start of a cycle.
void spawn_status_monitor(asio::any_io_executor executor, shell::AppHandle app, StateHandle state,
                          StopFlag stop);

}  // namespace bluetooth_motion
