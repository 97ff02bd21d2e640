#include "app/managed_states.hpp"

#include "audio_device/portaudio_backend.hpp"
#include "bluetooth_motion/bluez_backend.hpp"
#include "bluetooth_motion/clock.hpp"
#include "bluetooth_motion/registry.hpp"
#include "mic_capture/mic_capture_state.hpp"
#include "motion_device/motion_device_state.hpp"
#include "motion_device/system_serial_ports.hpp"

namespace app {

void register_managed_states(shell::StateRegistry& states) {
  states.manage(std::make_shared<motion_device::MotionDeviceState>(motion_device::system_serial_ports()));
  // BlueZ on the system bus; without one the wrist-sensor commands answer
  // that no adapter can be read, and the rest of the program is unaffected.
  states.manage(std::make_shared<bluetooth_motion::BluetoothMotionState>(
      bluetooth_motion::make_bluez_backend(), bluetooth_motion::make_steady_clock()));
  states.manage(std::make_shared<mic_capture::MicCaptureState>(audio_device::default_audio_backend()));
}

}  // namespace app
