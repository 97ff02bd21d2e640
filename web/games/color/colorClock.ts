// The colour game's round clock: the audible position of its audio context,
// relative to the round's origin, never going back; and the frame-stall rule.

export interface ColorClockContext {
  readonly currentTime: number;
  readonly state?: AudioContextState | string;
  readonly baseLatency?: number;
  readonly outputLatency?: number;
  getOutputTimestamp?: () => Partial<AudioTimestamp>;
}

export interface ColorClock {
  context: ColorClockContext | null;
  /** Audio-context seconds at which round time 0 falls. */
  origin: number;
  /** Last round time read, ms. */
  lastMs: number;
}

const STAMP_MAX_AGE_MS = 250;
const positiveOr0 = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : 0);
const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

export function audibleContextTime(context: ColorClockContext, pageNow: number): number {
  const { currentTime } = context;
  let audible = currentTime - positiveOr0(context.baseLatency) - positiveOr0(context.outputLatency);
  if (context.state === 'running') {
    let stamp: Partial<AudioTimestamp> | undefined;
    try {
      stamp = context.getOutputTimestamp?.();
    } catch {
      stamp = undefined;
    }
    const contextTime = stamp?.contextTime;
    const pageTime = stamp?.performanceTime;
    if (
      isFiniteNumber(contextTime) && isFiniteNumber(pageTime) && pageTime > 0 &&
      pageNow - pageTime < STAMP_MAX_AGE_MS && pageTime <= pageNow + 1 && contextTime <= currentTime
    ) {
      audible = Math.min(currentTime, contextTime + (pageNow - pageTime) / 1000);
    }
  }
  return audible;
}

/** Round time in ms; raised to the last value read when lower. */
export function readColorClock(clock: ColorClock, pageNow = performance.now()): number {
  if (!clock.context) return clock.lastMs;
  const reading = Math.max(clock.lastMs, (audibleContextTime(clock.context, pageNow) - clock.origin) * 1000);
  clock.lastMs = reading;
  return reading;
}

/** A reading this far beyond the last frame means the page stood still. */
export function stallThresholdMs(intervalMs: number): number {
  return Math.min(500, intervalMs / 2);
}

export function isClockStall(reading: number, lastFrameMs: number, intervalMs: number): boolean {
  return reading - lastFrameMs > stallThresholdMs(intervalMs);
}

/** Moves the origin so that round time continues from the last frame. */
export function skipStall(clock: ColorClock, reading: number, lastFrameMs: number): void {
  clock.origin += (reading - lastFrameMs) / 1000;
  clock.lastMs = lastFrameMs;
}
