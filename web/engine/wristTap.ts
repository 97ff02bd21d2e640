// Rules of the wrist-sensor tap input that need no React: latency clamp,
// transport filter, the tap record and status matching.
import type { BluetoothMotionStatus, MotionTap } from './motionTypes';

export type Transport = 'usb' | 'bluetooth';
export type InputSource = 'keyboard' | 'screen' | 'wrist';

export interface TapMeta {
  inputSource?: InputSource;
  inputLatencyMs?: number;
  inputDeviceId?: string | null;
  inputDeviceName?: string | null;
  inputTransport?: Transport;
  inputConnectionInterrupted?: boolean;
}

export const MAX_WRIST_LATENCY_MS = 250;

/** The sensor's reported latency limited to 0..250 ms; null or unusable counts as 0. */
export function clampLatency(latencyMs: unknown): number {
  if (typeof latencyMs !== 'number' || !Number.isFinite(latencyMs)) return 0;
  return Math.min(MAX_WRIST_LATENCY_MS, Math.max(0, latencyMs));
}

export function transportMatches(tap: Pick<MotionTap, 'deviceId'>, transport?: Transport, deviceId?: string): boolean {
  if (!transport) return true;
  if (transport === 'usb') return !tap.deviceId;
  return Boolean(deviceId) && tap.deviceId === deviceId;
}

export function statusMatchesDevice(status: BluetoothMotionStatus | null | undefined, deviceId: string): boolean {
  if (!status) return false;
  if (status.deviceId === deviceId) return true;
  return !status.connected && !status.deviceId;
}
