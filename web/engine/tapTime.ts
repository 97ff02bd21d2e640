// The one latency rule for tap times, and key-event time stamps on the page clock.
import { AUDIO_OUTPUT_OFFSET_MS } from './rhythmTiming';
import { StampPairs, type StampKind } from './stampPairs';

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
  /** What the stamps taught so far; the page's shared one when left out. */
  stamps?: EventStampOffset;
}

/** Further ahead than this, a stamp is made up. */
const MAX_STAMP_AHEAD_MS = 100;
/** The offset is learned over this recent span: it differs from one program run to the next. */
const STAMP_OFFSET_SPAN_MS = 60_000;
const STAMP_OFFSET_MAX_SAMPLES = 256;

/**
 * How far event stamps run ahead of the page clock. WebKitGTK stamps the
 * input from the X server a constant 7–14 ms ahead (per page load). Where the
 * host tells when each press reached the window, pairs of the two give the
 * offset itself (see stampPairs.ts). Else the stamp minus the moment a handler
 * sees the event is at most the offset, and comes near it for events handled
 * at once: the largest recent difference is taken. Stamps on the page clock
 * itself (other browsers, WebDriver's input) never run ahead, and the offset
 * stays 0.
 */
export class EventStampOffset {
  private samples: { at: number; ahead: number }[] = [];
  private exact: { at: number; lead: number }[] = [];

  /** An event stamped `stamp` (page ms) was handled at page time `now`. */
  observe(stamp: number, now: number): void {
    const ahead = stamp - now;
    if (!Number.isFinite(ahead) || ahead > MAX_STAMP_AHEAD_MS) return;
    this.samples.push({ at: now, ahead });
    let drop = 0;
    while (drop < this.samples.length
      && (this.samples[drop].at < now - STAMP_OFFSET_SPAN_MS || this.samples.length - drop > STAMP_OFFSET_MAX_SAMPLES)) drop += 1;
    if (drop > 0) this.samples = this.samples.slice(drop);
  }

  /** A press stamped `lead` ms ahead of its moment, by the host's word, seen at page time `at`. */
  observeExact(lead: number, at: number): void {
    if (!Number.isFinite(lead)) return;
    this.exact = [...this.exact.filter((e) => e.at >= at - STAMP_OFFSET_SPAN_MS), { at, lead }].slice(-STAMP_OFFSET_MAX_SAMPLES);
  }

  /** The median lead of the recent pairs with the host's moments, or null when there are none. */
  exactOffset(): number | null {
    if (this.exact.length === 0) return null;
    const sorted = this.exact.map((e) => e.lead).sort((a, b) => a - b);
    const mid = sorted.length >> 1;
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  }

  offset(): number {
    const exact = this.exactOffset();
    if (exact !== null) return exact;
    let most = 0;
    for (const s of this.samples) most = Math.max(most, s.ahead);
    return most;
  }

  clear(): void {
    this.samples = [];
    this.exact = [];
  }
}

/** The page's one record of its input's stamps. */
export const pageEventStamps = new EventStampOffset();

/** The page's input events waiting for the host's moments of their presses, and those moments. */
export const pageStampPairs = new StampPairs(
  (lead, at) => pageEventStamps.observeExact(lead, at),
  () => pageEventStamps.exactOffset(),
);

const STAMP_KINDS: Record<string, StampKind> = {
  keydown: 'key', keyup: 'key', pointerdown: 'pointer', pointerup: 'pointer',
};

const WATCHED_EVENTS = ['keydown', 'keyup', 'pointerdown', 'pointerup', 'pointermove'] as const;
const watchedTargets = new WeakSet<EventTarget>();

/** Learns from every input event the window sees, not only from taps, so the first tap is timed well too. */
export function watchEventStamps(target: EventTarget | undefined = typeof window === 'undefined' ? undefined : window): void {
  if (!target || watchedTargets.has(target)) return;
  watchedTargets.add(target);
  const learn = (event: Event) => {
    const now = performance.now();
    const stamp = stampOnPageClock(event.timeStamp, now);
    pageEventStamps.observe(stamp, now);
    // A repeat is made up by the page; the host saw no press for it.
    const kind = STAMP_KINDS[event.type];
    if (kind && Number.isFinite(stamp) && !(event as KeyboardEvent).repeat) pageStampPairs.page(kind, stamp, now);
  };
  for (const type of WATCHED_EVENTS) target.addEventListener(type, learn, { capture: true, passive: true });
}

const EPOCH_STAMP_MS = 1e12;
const MAX_STAMP_AGE_MS = 60_000;

const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/** An event stamp on the page clock as it stands (possibly ahead of now), or NaN when it is not a stamp. */
function stampOnPageClock(stamp: unknown, now: number, clocks: EventClocks = {}): number {
  if (!isFiniteNumber(stamp) || stamp <= 0) return NaN;
  let origin: number | undefined;
  const timeOrigin = 'timeOrigin' in clocks ? clocks.timeOrigin : performance.timeOrigin;
  const wallNow = 'wallNow' in clocks ? clocks.wallNow : Date.now();
  if (isFiniteNumber(timeOrigin) && timeOrigin > 0) origin = timeOrigin;
  else if (isFiniteNumber(wallNow) && wallNow > 0) origin = wallNow - now;
  const value = stamp >= EPOCH_STAMP_MS ? (origin === undefined ? NaN : stamp - origin) : stamp;
  if (!Number.isFinite(value) || value < 0 || value < now - MAX_STAMP_AGE_MS) return NaN;
  return value;
}

/**
 * Turns an event's time stamp into the page time of the input, or now when it
 * cannot be trusted. A stamp ahead of the page clock by the learned offset is
 * moved back by it (see `EventStampOffset`); never later than now.
 */
export function normalizeEventTimestamp(stamp: unknown, clocks: EventClocks = {}): number {
  const now = isFiniteNumber(clocks.now) && clocks.now >= 0 ? clocks.now : performance.now();
  const value = stampOnPageClock(stamp, now, clocks);
  if (!Number.isFinite(value) || value > now + MAX_STAMP_AHEAD_MS) return now;
  const stamps = clocks.stamps ?? pageEventStamps;
  stamps.observe(value, now);
  return Math.min(now, value - stamps.offset());
}
