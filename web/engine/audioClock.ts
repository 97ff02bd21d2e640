// Mapping between the page clock (performance.now ms) and the audio clock
// (AudioContext seconds), so taps are measured against the beat as heard.

export interface OutputTimestamp {
  contextTime: number;
  performanceTime: number;
}

/** The part of an AudioContext the clock mapping reads. */
export interface ClockContext {
  readonly currentTime: number;
  readonly baseLatency?: number;
  readonly outputLatency?: number;
  getOutputTimestamp?: () => Partial<AudioTimestamp>;
}

const finiteOr0 = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

export function outputLatencySeconds(context: ClockContext): number {
  return finiteOr0(context.baseLatency) + finiteOr0(context.outputLatency);
}

// Page-clock resolution is 1 ms in WebKit; a stamp later than that past now is made up.
const STAMP_AHEAD_TOLERANCE_MS = 1;

/** The output stamp when it is plausible: never from the page's future. */
export function outputTimestamp(context: ClockContext, now = performance.now()): OutputTimestamp | null {
  try {
    const stamp = context.getOutputTimestamp?.();
    if (!stamp) return null;
    const { contextTime, performanceTime } = stamp;
    if (typeof contextTime !== 'number' || !Number.isFinite(contextTime)) return null;
    if (typeof performanceTime !== 'number' || !Number.isFinite(performanceTime)) return null;
    if (performanceTime <= 0) return null;
    // WebKitGTK answers a performanceTime running ahead of the page clock;
    // trusting it freezes the mapping near audio time 0.
    if (performanceTime > now + STAMP_AHEAD_TOLERANCE_MS) return null;
    return { contextTime, performanceTime };
  } catch {
    return null;
  }
}

/** Audio time (s) being heard at page time t (ms). */
export function perfToAudioTime(context: ClockContext, t: number, now = performance.now()): number {
  const stamp = outputTimestamp(context, now);
  if (stamp) return stamp.contextTime + (t - stamp.performanceTime) / 1000;
  return context.currentTime - outputLatencySeconds(context) + (t - now) / 1000;
}

/** Page time (ms) at which audio time s (seconds) is heard. */
export function audioToPerfTime(context: ClockContext, s: number, now = performance.now()): number {
  const stamp = outputTimestamp(context, now);
  if (stamp) return stamp.performanceTime + (s - stamp.contextTime) * 1000;
  return now + (s - (context.currentTime - outputLatencySeconds(context))) * 1000;
}
