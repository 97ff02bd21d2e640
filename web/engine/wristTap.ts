// Rules of the wrist-sensor tap input that need no React: latency clamp,
// tap time, transport filter, the tap record and status matching.
import type { BluetoothMotionStatus, MotionTap } from './motionTypes';
import { compensateTapTime, type CompensateOptions } from './tapTime';

export type Transport = 'usb' | 'bluetooth';

/** Where a tap came from. */
export type TapSource = 'keyboard' | 'screen' | 'wrist';

export interface TapMeta {
  inputSource?: TapSource;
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

// A host stamp mapped further back than this is no reading of this tap.
const MAX_STAMP_AGE_MS = 60_000;

/**
 * Page-clock time of a wrist tap: when the host read it (its stamp mapped onto
 * the page clock), or when it arrived if there is no stamp or no mapping yet,
 * moved back by the sensor's own clamped latency. A mapped time after the
 * arrival is an estimate's error; the arrival bounds it.
 */
export function wristTapTime(
  tap: Pick<MotionTap, 'latencyMs' | 'hostTimeMs'>,
  arrivalMs: number,
  toPageTime: (hostMs: number) => number | null,
  options: CompensateOptions = {},
): number {
  let readAt = arrivalMs;
  if (typeof tap.hostTimeMs === 'number' && Number.isFinite(tap.hostTimeMs)) {
    const mapped = toPageTime(tap.hostTimeMs);
    if (mapped !== null && Number.isFinite(mapped) && arrivalMs - mapped <= MAX_STAMP_AGE_MS) {
      readAt = Math.min(mapped, arrivalMs);
    }
  }
  return compensateTapTime(readAt - clampLatency(tap.latencyMs), 'wrist', options);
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
