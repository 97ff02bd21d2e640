// Battery and signal texts shown for a wrist sensor.
import type { BluetoothMotionDevice, SensorBattery } from './motionTypes';

const CURVE: ReadonlyArray<readonly [number, number]> = [
  [3400, 0], [3600, 5], [3700, 10], [3750, 20], [3790, 30], [3830, 40], [3870, 50], [3910, 60],
  [3950, 70], [3980, 75], [4020, 80], [4080, 85], [4110, 90], [4150, 95], [4200, 100],
];

export function batteryPercentFromMillivolts(value: unknown): number | undefined {
  if (typeof value !== 'number' || !(value >= 2500 && value <= 4500)) return undefined;
  const mv = Math.round(value);
  if (mv <= CURVE[0][0]) return 0;
  if (mv >= CURVE[CURVE.length - 1][0]) return 100;
  const upper = CURVE.findIndex(([point]) => point >= mv);
  const [v1, p1] = CURVE[upper];
  const [v0, p0] = CURVE[upper - 1];
  return Math.floor(p0 + ((mv - v0) * (p1 - p0)) / (v1 - v0) + 0.5);
}

export function batteryLabel(battery: SensorBattery | null | undefined): string {
  let percent = batteryPercentFromMillivolts(battery?.batteryMillivolts);
  const reported = battery?.batteryPercent;
  if (percent === undefined && typeof reported === 'number' && reported > 0 && reported <= 100) percent = Math.round(reported);
  if (percent === undefined) return '电量 --';
  return battery?.batteryCharging === true ? `${percent}% · 充电中` : `${percent}%`;
}

export function signalLabel(rssi: number | null | undefined): string {
  if (typeof rssi !== 'number' || !Number.isFinite(rssi)) return '信号未知';
  if (rssi >= -60) return '信号强';
  if (rssi >= -75) return '信号中等';
  return '信号较弱';
}

/** The number shown for a sensor: its short id, else the last four characters of its id. */
export function sensorNumber(device: Pick<BluetoothMotionDevice, 'id' | 'shortId'>): string {
  return device.shortId ? device.shortId : device.id.slice(-4).toUpperCase();
}
