// Mapping between the page clock (performance.now ms) and the audio clock
// (AudioContext seconds), so taps are measured against the beat as heard.
// Where the host hears the sounds played, their onsets give the mapping
// (see heardClock.ts). Else trusted output stamps feed a running linear fit
// per audio context; without them the current time's upper envelope is
// followed (see clockEnvelope.ts). Either way the noise of one reading never
// reaches one tap.
import { ClockEnvelope } from './clockEnvelope';
import type { ClockMapping } from './clockMapping';
import { forgetHeard, heardMapping } from './heardSounds';

export type { ClockMapping } from './clockMapping';

export interface OutputTimestamp {
  contextTime: number;
  performanceTime: number;
}

/** The part of an AudioContext the clock mapping reads. */
export interface ClockContext {
  readonly currentTime: number;
  readonly state?: AudioContextState | string;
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
/** A stamp older than this says the output is not moving. */
const STAMP_MAX_AGE_MS = 500;
/** Output latency beyond this is not believable. */
const MAX_OUTPUT_LATENCY_MS = 500;
/** Heard may run past rendered by one render quantum at most. */
const HEARD_AHEAD_TOLERANCE_MS = 5;
/** Stamps of one run agree on the offset to within this (plus the possible drift) ... */
const STAMP_AGREEMENT_MS = 15;
/** ... at least this many in a row, over at least this long, before they are trusted. */
const STAMPS_TO_TRUST = 5;
const STAMP_TRUST_SPAN_MS = 500;

/** The raw output stamp when it is believable on its own: not from the page's future, not stale. */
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
    if (now - performanceTime > STAMP_MAX_AGE_MS) return null;
    // What the stamp says is heard now must lie a little behind what is rendered.
    const heardMs = (contextTime - context.currentTime) * 1000 + (now - performanceTime);
    if (heardMs > HEARD_AHEAD_TOLERANCE_MS || heardMs < -MAX_OUTPUT_LATENCY_MS) return null;
    return { contextTime, performanceTime };
  } catch {
    return null;
  }
}

/** Samples older than this leave the fit. */
const FIT_WINDOW_MS = 16000;
const FIT_MAX_SAMPLES = 1200;
/** Below this span the rate is taken as 1; the offset alone is fitted. */
const RATE_FIT_MIN_SPAN_MS = 1000;
/** The two clocks never drift apart faster than this (2,000 ppm). */
const MAX_RATE_DEVIATION = 0.002;
/** A sample this far from a settled fit is an outlier (WebKit's current time stands for a while under load) ... */
const OUTLIER_MS = 6;
/** ... and this far from a young one, whose few samples still carry their noise. */
const YOUNG_OUTLIER_MS = 25;
const SETTLED_SAMPLES = 30;
/** Outliers that agree with each other this long are a real move of the clock: the fit starts afresh. */
const LEVEL_SHIFT_MS = 500;
/** Nothing accepted this long means the fit no longer describes the clock at all. */
const LOST_MS = 1000;

interface Sample {
  page: number;
  /** Audio ms minus page ms, so the sums stay small. */
  offset: number;
}

/** A running fit of audio time against page time over the recent samples. */
export class ClockFit {
  private samples: Sample[] = [];
  private outliers: Sample[] = [];
  /** Page time of the first reading refused since the last one accepted. */
  private refusedSince: number | null = null;
  private fit: { page0: number; offset0: number; rate: number } | null = null;

  clear(): void {
    this.samples = [];
    this.outliers = [];
    this.refusedSince = null;
    this.fit = null;
  }

  /** Adds a reading: audio time (s) heard at page time (ms). */
  add(page: number, audio: number): void {
    const sample = { page, offset: audio * 1000 - page };
    const last = this.samples[this.samples.length - 1];
    if (last && last.page === page && last.offset === sample.offset) return;
    if (this.fit) {
      const gate = this.samples.length >= SETTLED_SAMPLES ? OUTLIER_MS : YOUNG_OUTLIER_MS;
      if (Math.abs(this.offsetAt(page) - sample.offset) > gate) {
        // A standing clock gives a ramp of outliers that never agree; a moved one a new level.
        this.outliers = this.outliers.filter((o) => Math.abs(o.offset - sample.offset) <= OUTLIER_MS);
        this.outliers.push(sample);
        this.refusedSince ??= page;
        if (page - this.refusedSince >= LOST_MS) this.restartWith([sample]);
        else if (page - this.outliers[0].page >= LEVEL_SHIFT_MS) this.restartWith(this.outliers);
        return;
      }
    }
    this.outliers = [];
    this.refusedSince = null;
    this.samples.push(sample);
    const oldest = page - FIT_WINDOW_MS;
    let drop = 0;
    while (drop < this.samples.length - 1 && (this.samples[drop].page < oldest || this.samples.length - drop > FIT_MAX_SAMPLES)) {
      drop += 1;
    }
    if (drop > 0) this.samples = this.samples.slice(drop);
    this.refit();
  }

  private restartWith(samples: Sample[]): void {
    this.samples = [...samples];
    this.outliers = [];
    this.refusedSince = null;
    this.refit();
  }

  private refit(): void {
    const n = this.samples.length;
    const page0 = this.samples[n - 1].page;
    let sx = 0;
    let sy = 0;
    for (const s of this.samples) {
      sx += s.page - page0;
      sy += s.offset;
    }
    const mx = sx / n;
    const my = sy / n;
    let sxx = 0;
    let sxy = 0;
    for (const s of this.samples) {
      const dx = s.page - page0 - mx;
      sxx += dx * dx;
      sxy += dx * (s.offset - my);
    }
    const span = this.samples[n - 1].page - this.samples[0].page;
    // The offset's slope is the rate minus 1.
    const drift = span >= RATE_FIT_MIN_SPAN_MS && sxx > 0
      ? Math.min(MAX_RATE_DEVIATION, Math.max(-MAX_RATE_DEVIATION, sxy / sxx))
      : 0;
    this.fit = { page0, offset0: my - drift * mx, rate: 1 + drift };
  }

  /** Audio ms minus page ms at page time t, from the fit. */
  private offsetAt(page: number): number {
    const fit = this.fit as NonNullable<ClockFit['fit']>;
    return fit.offset0 + (fit.rate - 1) * (page - fit.page0);
  }

  mapping(source: ClockMapping['source']): ClockMapping | null {
    const fit = this.fit;
    if (!fit) return null;
    const { page0, offset0, rate } = fit;
    const audioAtPage0 = page0 + offset0;
    return {
      source,
      toAudio: (t) => (audioAtPage0 + rate * (t - page0)) / 1000,
      toPage: (s) => page0 + (s * 1000 - audioAtPage0) / rate,
    };
  }
}

/** The envelope of the current time, shifted back by the output latency. */
function envelopeMapping(envelope: ClockEnvelope, latencyMs: number): ClockMapping | null {
  const line = envelope.current();
  if (!line) return null;
  const { page0, offset0, rate } = line;
  const heardAtPage0 = page0 + offset0 - latencyMs;
  return {
    source: 'fallback',
    toAudio: (t) => (heardAtPage0 + rate * (t - page0)) / 1000,
    toPage: (s) => page0 + (s * 1000 - heardAtPage0) / rate,
  };
}

class ContextClock {
  readonly stampFit = new ClockFit();
  readonly fallbackFit = new ClockEnvelope();
  /** The first and the latest stamp of the current run of stamps that agree. */
  private runStart: OutputTimestamp | null = null;
  private lastStamp: OutputTimestamp | null = null;
  private runLength = 0;

  clear(): void {
    this.stampFit.clear();
    this.fallbackFit.clear();
    this.runStart = null;
    this.lastStamp = null;
    this.runLength = 0;
  }

  read(context: ClockContext, now: number): ClockMapping {
    this.fallbackFit.add(now, context.currentTime);
    const stamp = outputTimestamp(context, now);
    if (!stamp) {
      this.restartRun(null);
    } else if (stamp.performanceTime !== this.lastStamp?.performanceTime) {
      if (this.agreesWithRun(stamp)) {
        this.runLength += 1;
        this.lastStamp = stamp;
      } else {
        this.restartRun(stamp);
      }
      this.stampFit.add(stamp.performanceTime, stamp.contextTime);
    }
    return heardMapping(context)
      ?? ((this.stampsTrusted() && this.stampFit.mapping('stamp'))
      || (envelopeMapping(this.fallbackFit, outputLatencySeconds(context) * 1000) as ClockMapping));
  }

  renderedMapping(): ClockMapping | null {
    return envelopeMapping(this.fallbackFit, 0);
  }

  /** A stamp at odds with the run (a jump, a wrong rate) ends it, and the fit of its stamps. */
  private restartRun(stamp: OutputTimestamp | null): void {
    this.stampFit.clear();
    this.runStart = stamp;
    this.lastStamp = stamp;
    this.runLength = stamp ? 1 : 0;
  }

  private agreesWithRun(stamp: OutputTimestamp): boolean {
    const last = this.lastStamp;
    const start = this.runStart;
    if (!last || !start) return false;
    if (Math.abs(stampOffset(stamp) - stampOffset(last)) > STAMP_AGREEMENT_MS) return false;
    return rateAgrees(start, stamp);
  }

  private stampsTrusted(): boolean {
    const start = this.runStart;
    const last = this.lastStamp;
    if (!start || !last || this.runLength < STAMPS_TO_TRUST) return false;
    return last.performanceTime - start.performanceTime >= STAMP_TRUST_SPAN_MS;
  }
}

const stampOffset = (s: OutputTimestamp) => s.contextTime * 1000 - s.performanceTime;

/** Stamps running at a wrong rate drift away from the run's first one. */
function rateAgrees(from: OutputTimestamp, to: OutputTimestamp): boolean {
  const span = to.performanceTime - from.performanceTime;
  return Math.abs(stampOffset(to) - stampOffset(from)) <= STAMP_AGREEMENT_MS + MAX_RATE_DEVIATION * span;
}

const clocks = new WeakMap<object, ContextClock>();

/**
 * Takes one reading of the context's clocks and answers the filtered mapping.
 * A context that is not running has a standing clock: its fit starts afresh.
 */
export function readAudioClock(context: ClockContext, now = performance.now()): ClockMapping {
  let clock = clocks.get(context);
  if (!clock) {
    clock = new ContextClock();
    clocks.set(context, clock);
  }
  if (context.state !== undefined && context.state !== 'running') {
    clock.clear();
    const heard = context.currentTime - outputLatencySeconds(context);
    return {
      source: 'fallback',
      toAudio: (t) => heard + (t - now) / 1000,
      toPage: (s) => now + (s - heard) * 1000,
    };
  }
  return clock.read(context, now);
}

/**
 * Page time (ms) at which audio time s is rendered, from the current time's
 * envelope; null before the context's clock was read while running.
 */
export function renderedAtPage(context: ClockContext, s: number): number | null {
  const mapping = clocks.get(context)?.renderedMapping();
  return mapping ? mapping.toPage(s) : null;
}

/** Drops what the readings of a context taught; after a pause its clock has moved against the page's. */
export function forgetAudioClock(context: ClockContext): void {
  clocks.delete(context);
  forgetHeard(context);
}

/** Audio time (s) being heard at page time t (ms). */
export function perfToAudioTime(context: ClockContext, t: number, now = performance.now()): number {
  return readAudioClock(context, now).toAudio(t);
}

/** Page time (ms) at which audio time s (seconds) is heard. */
export function audioToPerfTime(context: ClockContext, s: number, now = performance.now()): number {
  return readAudioClock(context, now).toPage(s);
}
