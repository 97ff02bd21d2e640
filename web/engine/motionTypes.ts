// Shapes of the wrist-sensor commands' answers and events as the page sees them.

export interface MotionTap {
  peakUs: number;
  detectedUs?: number;
  latencyMs: number | null;
  source?: string;
  sequence?: number;
  deviceId?: string;
  deviceName?: string;
  /** The host's monotonic clock (ms) when it read the tap from the sensor. */
  hostTimeMs?: number;
}

export interface MotionDeviceStatus {
  connected: boolean;
  portName: string | null;
  deviceName: string | null;
}

export interface SensorBattery {
  batteryPercent?: number | null;
  batteryMillivolts?: number | null;
  batteryCharging?: boolean | null;
  externalPower?: boolean | null;
}

export interface BluetoothMotionStatus extends SensorBattery {
  connected: boolean;
  deviceId?: string | null;
  deviceName?: string | null;
  message?: string | null;
}

export interface BluetoothMotionDevice extends SensorBattery {
  id: string;
  name: string;
  shortId: string;
  rssi: number | null;
  connected: boolean;
  selected: boolean;
}

export const MOTION_TAP_EVENT = 'motion-tap';
export const MOTION_DEVICE_STATUS_EVENT = 'motion-device-status';
export const BLUETOOTH_MOTION_STATUS_EVENT = 'bluetooth-motion-status';
