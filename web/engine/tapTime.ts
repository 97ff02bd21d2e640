// The one latency rule for tap times, and key-event time stamps on the page clock.
import { AUDIO_OUTPUT_OFFSET_MS } from './rhythmTiming';

export type TapKind = 'wired' | 'button' | 'wrist' | 'screen';

/** Delay of the wireless button between the press and its key event. */
export const BUTTON_LATENCY_MS = 39;

export interface CompensateOptions {
  /** false leaves the audio output offset out. */
  includeAudio?: boolean;
}

export function compensateTapTime(time: number, kind: TapKind | string, options: CompensateOptions = {}): number {
  const audio = options.includeAudio === false ? 0 : AUDIO_OUTPUT_OFFSET_MS;
  return time - audio - (kind === 'button' ? BUTTON_LATENCY_MS : 0);
}

export interface EventClocks {
  now?: number;
  timeOrigin?: number;
  wallNow?: number;
}

const EPOCH_STAMP_MS = 1e12;
const MAX_STAMP_AGE_MS = 60_000;

const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/** Turns an event's time stamp into page-clock ms, or now when it cannot be trusted. */
export function normalizeEventTimestamp(stamp: unknown, clocks: EventClocks = {}): number {
  const now = isFiniteNumber(clocks.now) && clocks.now >= 0 ? clocks.now : performance.now();
  if (!isFiniteNumber(stamp) || stamp <= 0) return now;
  let origin: number | undefined;
  const timeOrigin = 'timeOrigin' in clocks ? clocks.timeOrigin : performance.timeOrigin;
  const wallNow = 'wallNow' in clocks ? clocks.wallNow : Date.now();
  if (isFiniteNumber(timeOrigin) && timeOrigin > 0) origin = timeOrigin;
  else if (isFiniteNumber(wallNow) && wallNow > 0) origin = wallNow - now;
  const value = stamp >= EPOCH_STAMP_MS ? (origin === undefined ? NaN : stamp - origin) : stamp;
  if (!Number.isFinite(value) || value < 0 || value > now || value < now - MAX_STAMP_AGE_MS) return now;
  return value;
}
