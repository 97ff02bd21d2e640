#include "app/managed_states.hpp"

namespace app {

void register_managed_states(shell::StateRegistry&) {
  // Order: MotionDeviceState, BluetoothMotionState, MicCaptureState (each once, empty).
}

}  // namespace app
