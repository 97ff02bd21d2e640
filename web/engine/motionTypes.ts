// Shapes of the wrist-sensor commands' answers and events as the page sees them.

export type {
  BluetoothMotionDevice, BluetoothMotionStatus, MotionDeviceStatus, MotionTap, SensorBattery,
} from '../host/hostShapes';

export const MOTION_TAP_EVENT = 'motion-tap';
export const MOTION_DEVICE_STATUS_EVENT = 'motion-device-status';
export const BLUETOOTH_MOTION_STATUS_EVENT = 'bluetooth-motion-status';
