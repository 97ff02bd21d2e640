#include "app/managed_states.hpp"

#include "audio_device/portaudio_backend.hpp"
#include "mic_capture/mic_capture_state.hpp"
#include "motion_device/motion_device_state.hpp"
#include "motion_device/system_serial_ports.hpp"

namespace app {

void register_managed_states(shell::StateRegistry& states) {
  states.manage(std::make_shared<motion_device::MotionDeviceState>(motion_device::system_serial_ports()));
  states.manage(std::make_shared<mic_capture::MicCaptureState>(audio_device::default_audio_backend()));
}

}  // namespace app
