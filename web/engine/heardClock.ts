// When each beat sound is heard, learned from the sound itself: the host
// listens to what the sound server plays and reports each sound's onset on
// the page clock, which is paired with the beat sound scheduled for it. The
// pairs give the mapping from audio time to heard page time directly.
// WebKitGTK's `currentTime` is no base for it: it reports no output latency,
// and within one beat its reading moves between levels some 60 ms apart,
// while the heard sounds keep their pace to a fraction of a millisecond.
import type { ClockMapping } from './clockMapping';

/** Before the clock is settled, an onset belongs to a sound rendered at most this long before it. */
const MAX_LATENCY_MS = 500;
/** Heard may lead what is rendered by this much at most (a render quantum). */
const HEARD_AHEAD_MS = 5;
/** Once settled, an onset must lie this close to where the clock expects its sound ... */
const SETTLED_MATCH_MS = 8;
/** ... unless this many in a row agree with each other on a new offset: the output moved. */
const SHIFT_ONSETS = 2;
const SHIFT_AGREEMENT_MS = 4;
/** Pairs from this span feed the fit. */
const FIT_WINDOW_MS = 16000;
const FIT_MAX_PAIRS = 64;
/** Below this span of audio time the rate is taken as 1. */
const RATE_FIT_MIN_SPAN_MS = 2000;
/** The sound's clock never drifts from the page's faster than this (2,000 ppm). */
const MAX_RATE_DEVIATION = 0.002;
/** Sounds scheduled longer ago than this can no longer be heard. */
const SCHEDULE_MEMORY_S = 3;

interface Pair {
  /** Audio time of the sound, ms. */
  audio: number;
  /** Heard page time minus audio ms. */
  offset: number;
}

export class HeardClock {
  private scheduled: number[] = [];
  private pairs: Pair[] = [];
  private outliers: Pair[] = [];
  private fit: { audio0: number; offset0: number; drift: number } | null = null;

  /** A beat sound was scheduled to start at audio time s. */
  note(s: number): void {
    if (!Number.isFinite(s)) return;
    this.scheduled.push(s);
    const newest = Math.max(...this.scheduled);
    this.scheduled = this.scheduled.filter((t) => t >= newest - SCHEDULE_MEMORY_S);
  }

  /**
   * A sound started to be heard at page time `heardAt`; `renderedAt(s)` is
   * the page time at which audio time s is rendered, by the context's own
   * clock, used until the onsets have settled the mapping.
   */
  onset(heardAt: number, renderedAt: (s: number) => number): void {
    if (!Number.isFinite(heardAt)) return;
    const pair = this.fit ? this.nearestToFit(heardAt) : this.firstRenderedBefore(heardAt, renderedAt);
    if (!pair) return;
    const agrees = this.fit !== null && Math.abs(pair.offset - this.offsetAt(pair.audio)) <= SETTLED_MATCH_MS;
    // Until two agree, the newest onset is the best guess.
    if (agrees || this.pairs.length < 2) {
      if (!agrees) this.pairs = [];
      this.keep(pair);
      return;
    }
    this.outliers = this.outliers.filter((o) => Math.abs(o.offset - pair.offset) <= SHIFT_AGREEMENT_MS);
    this.outliers.push(pair);
    if (this.outliers.length >= SHIFT_ONSETS) {
      this.pairs = [];
      for (const o of this.outliers) this.keep(o);
    }
  }

  /** Audio time (s) to heard page time (ms) and back; null until two onsets agree. */
  mapping(): ClockMapping | null {
    const fit = this.fit;
    if (!fit || this.pairs.length < 2) return null;
    const rate = 1 + fit.drift;
    // heard = audio + offset0 + drift (audio - audio0)
    return {
      source: 'heard',
      toPage: (s) => s * 1000 * rate + fit.offset0 - fit.drift * fit.audio0,
      toAudio: (t) => (t - fit.offset0 + fit.drift * fit.audio0) / rate / 1000,
    };
  }

  /** Forgets the pairs: after a pause the sound's clock stands in another place against the page's. */
  clear(): void {
    this.pairs = [];
    this.outliers = [];
    this.fit = null;
  }

  private nearestToFit(heardAt: number): Pair | null {
    let best: Pair | null = null;
    for (const s of this.scheduled) {
      const pair = { audio: s * 1000, offset: heardAt - s * 1000 };
      const miss = Math.abs(pair.offset - this.offsetAt(pair.audio));
      if (!best || miss < Math.abs(best.offset - this.offsetAt(best.audio))) best = pair;
    }
    return best;
  }

  /** The latest sound rendered before the onset, within the believable latency. */
  private firstRenderedBefore(heardAt: number, renderedAt: (s: number) => number): Pair | null {
    let best: { s: number; latency: number } | null = null;
    for (const s of this.scheduled) {
      const latency = heardAt - renderedAt(s);
      if (!(latency >= -HEARD_AHEAD_MS && latency <= MAX_LATENCY_MS)) continue;
      if (!best || latency < best.latency) best = { s, latency };
    }
    return best ? { audio: best.s * 1000, offset: heardAt - best.s * 1000 } : null;
  }

  private keep(pair: Pair): void {
    this.outliers = [];
    this.pairs = this.pairs.filter((p) => p.audio !== pair.audio);
    this.pairs.push(pair);
    this.pairs.sort((a, b) => a.audio - b.audio);
    const newest = this.pairs[this.pairs.length - 1].audio;
    this.pairs = this.pairs.filter((p) => p.audio >= newest - FIT_WINDOW_MS).slice(-FIT_MAX_PAIRS);
    this.refit();
  }

  private offsetAt(audio: number): number {
    const fit = this.fit as NonNullable<HeardClock['fit']>;
    return fit.offset0 + fit.drift * (audio - fit.audio0);
  }

  /** A least-squares line through the offsets; its slope is the drift, over a span long enough to show one. */
  private refit(): void {
    const pairs = this.pairs;
    const n = pairs.length;
    const audio0 = pairs[n - 1].audio;
    const mx = pairs.reduce((sum, p) => sum + p.audio - audio0, 0) / n;
    const my = pairs.reduce((sum, p) => sum + p.offset, 0) / n;
    let sxx = 0;
    let sxy = 0;
    for (const p of pairs) {
      const dx = p.audio - audio0 - mx;
      sxx += dx * dx;
      sxy += dx * (p.offset - my);
    }
    const span = audio0 - pairs[0].audio;
    const drift = span >= RATE_FIT_MIN_SPAN_MS && sxx > 0
      ? Math.min(MAX_RATE_DEVIATION, Math.max(-MAX_RATE_DEVIATION, sxy / sxx))
      : 0;
    this.fit = { audio0, offset0: my - drift * mx, drift };
  }
}
