#include "app/managed_states.hpp"

#include "bluetooth_motion/bluez_backend.hpp"
#include "bluetooth_motion/clock.hpp"
#include "bluetooth_motion/registry.hpp"

namespace app {

void register_managed_states(shell::StateRegistry& states) {
  // BlueZ on the system bus; without one the wrist-sensor commands answer
  // that no adapter can be read, and the rest of the program is unaffected.
  states.manage(std::make_shared<bluetooth_motion::BluetoothMotionState>(
      bluetooth_motion::make_bluez_backend(), bluetooth_motion::make_steady_clock()));
}

}  // namespace app
