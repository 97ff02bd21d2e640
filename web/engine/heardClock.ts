// When each beat sound is heard, learned from the sound itself: the host
// listens to what the sound server plays and reports each sound's onset on
// the page clock, which is paired with the beat sound scheduled for it. The
// pairs give the mapping from audio time to heard page time directly.
// WebKitGTK's `currentTime` is no base for it: it reports no output latency,
// and within one beat its reading moves between levels some 60 ms apart,
// while the heard sounds keep their pace to a fraction of a millisecond.
import type { ClockMapping } from './clockMapping';
import { firstCrossing, type SoundWave } from './soundWaves';

/** Before the clock is settled, an onset belongs to a sound rendered at most this long before it. */
const MAX_LATENCY_MS = 500;
/** Heard may lead what is rendered by this much at most (a render quantum). */
const HEARD_AHEAD_MS = 5;
/** Once settled, an onset must lie this close to where the clock expects its sound ... */
const SETTLED_MATCH_MS = 8;
/**
 * ... unless it lies within this of it: the output moved (a gap in the sound
 * under load delays all that follows), and the clock follows at once. Sounds
 * a tap makes are known (see `noteOther`) and never move it.
 */
const FOLLOW_SHIFT_MS = 50;
/** A lone sound heard up to this much later than the clock expects started late: it is its beat's heard time. */
const CUT_IN_MAX_MS = 150;
/** Further off, this many in a row must agree with each other on a new offset. */
const SHIFT_ONSETS = 3;
const SHIFT_AGREEMENT_MS = 4;
/** Pairs from this span feed the fit. */
const FIT_WINDOW_MS = 16000;
const FIT_MAX_PAIRS = 64;
/** Below this span of audio time the rate is taken as 1. */
const RATE_FIT_MIN_SPAN_MS = 2000;
/** The sound's clock never drifts from the page's faster than this (2,000 ppm). */
const MAX_RATE_DEVIATION = 0.002;
/**
 * Sounds this far behind the newest one scheduled are no longer waited for:
 * beats go on the clock up to 3 s ahead of their time, and are heard up to
 * half a second after it.
 */
const SCHEDULE_MEMORY_S = 6;
/** Audio times closer than this (ms) are one sound. */
const SAME_SOUND_MS = 0.001;
/** A sound's first sample above a threshold is looked for from this long before its time (its pre-roll). */
const CROSSING_FROM_S = 0.02;

export interface OnsetContext {
  /** Page time at which audio time s is rendered, by the context's own clock; used until the onsets settle the mapping. */
  renderedAt: (s: number) => number;
  /** The level the sound passed when its onset was taken, where the listener says. */
  threshold?: number;
  sampleRate?: number;
  /** The listener found the sound much softer than the loud ones before it (see `onset`). */
  softer?: boolean;
}

interface Scheduled {
  s: number;
  wave?: SoundWave;
  /** Audio time (s) at which a sound begun later than planned really began (its fade-in cut). */
  cutAt?: number;
}

interface Pair {
  /** Audio time of the sound, ms. */
  audio: number;
  /** Heard page time minus audio ms. */
  offset: number;
}

export class HeardClock {
  private scheduled: Scheduled[] = [];
  private others: number[] = [];
  private pairs: Pair[] = [];
  private outliers: Pair[] = [];
  private fit: { audio0: number; offset0: number; drift: number } | null = null;
  /** Two onsets agreed since the clock last started afresh. */
  private settled = false;
  /** The drift learned before the output moved, until the new pairs span enough to show it. */
  private carriedDrift = 0;
  /** Where the mapping placed each beat sound when its own onset was taken in (audio ms, page ms). */
  private heardBeats: { audio: number; page: number }[] = [];

  /**
   * A beat sound was scheduled to start at audio time s; `wave` gives its
   * samples, where known, and `cutAt` when it began, when that was later than
   * planned (the page put it on the clock too late for its fade-in).
   */
  note(s: number, wave?: SoundWave, cutAt?: number): void {
    if (!Number.isFinite(s)) return;
    this.scheduled.push(cutAt !== undefined && Number.isFinite(cutAt) ? { s, wave, cutAt } : { s, wave });
    const newest = Math.max(...this.scheduled.map((e) => e.s));
    this.scheduled = this.scheduled.filter((e) => e.s >= newest - SCHEDULE_MEMORY_S);
  }

  /** Another sound (a tap's) was scheduled at audio time s: an onset nearer to it than to any beat is its. */
  noteOther(s: number): void {
    if (!Number.isFinite(s)) return;
    this.others = [...this.others.filter((t) => t >= s - SCHEDULE_MEMORY_S), s];
  }

  /**
   * A sound passed the listener's threshold at page time `heardAt`. Its beat
   * sound was heard that long after its time as its own samples take to pass
   * the threshold (none when they are not known).
   */
  onset(heardAt: number, context: OnsetContext): void {
    if (!Number.isFinite(heardAt)) return;
    if (context.softer) {
      this.softerOnset(heardAt);
      return;
    }
    const found = this.fit ? this.nearestToFit(heardAt) : this.firstRenderedBefore(heardAt, context.renderedAt);
    if (!found) return;
    const crossingFrom = (s: number) => (found.wave && context.threshold !== undefined && context.sampleRate !== undefined
      ? firstCrossing(found.wave, s - CROSSING_FROM_S, context.threshold, context.sampleRate)
      : null);
    if (found.cutAt !== undefined && this.fit && this.settled) {
      this.placeCut(found, heardAt, crossingFrom(Math.max(found.s, found.cutAt)));
      return;
    }
    const crossing = crossingFrom(found.s);
    const heard = heardAt - (crossing === null ? 0 : (crossing - found.s) * 1000);
    const pair = { audio: found.s * 1000, offset: heard - found.s * 1000 };
    const miss = this.fit === null ? Infinity : Math.abs(pair.offset - this.offsetAt(pair.audio));
    // Until two agree, the newest onset is the best guess.
    if (miss <= SETTLED_MATCH_MS || this.pairs.length < 2) {
      if (miss > SETTLED_MATCH_MS) this.pairs = [];
      this.keep(pair);
      return;
    }
    if (miss <= FOLLOW_SHIFT_MS) {
      this.follow(pair);
      return;
    }
    this.outliers = this.outliers.filter((o) => Math.abs(o.offset - pair.offset) <= SHIFT_AGREEMENT_MS);
    this.outliers.push(pair);
    if (this.outliers.length >= SHIFT_ONSETS) {
      this.pairs = [];
      for (const o of this.outliers) this.keep(o);
      return;
    }
    // One sound heard late alone (its start cut: the output starved as it began) is heard where it starts.
    const late = pair.offset - this.offsetAt(pair.audio);
    if (late > 0 && late <= CUT_IN_MAX_MS) this.placeHeardAt(pair.audio, pair.audio + pair.offset);
  }

  /** Audio time (s) to heard page time (ms) and back; null until two onsets agree. */
  mapping(): ClockMapping | null {
    const fit = this.fit;
    if (!fit || !this.settled) return null;
    const rate = 1 + fit.drift;
    // heard = audio + offset0 + drift (audio - audio0)
    return {
      source: 'heard',
      toPage: (s) => s * 1000 * rate + fit.offset0 - fit.drift * fit.audio0,
      toAudio: (t) => (t - fit.offset0 + fit.drift * fit.audio0) / rate / 1000,
    };
  }

  /**
   * Page time (ms) at which the beat sound of audio time s was heard, as the
   * mapping placed it once its own onset was taken in; null before that, or
   * for a sound whose onset never was. A tap before it was placed against
   * where the clock expected the beat, which a gap in the output can move.
   */
  heardAt(s: number): number | null {
    if (!this.settled) return null;
    const audio = s * 1000;
    return this.heardBeats.find((b) => Math.abs(b.audio - audio) < SAME_SOUND_MS)?.page ?? null;
  }

  /**
   * A soft sound is mostly a quiet layer between the beats, but a beat whose
   * start the output lost (it starved as the beat began) is heard from part
   * way into its sound, far softer than its peak: when no onset of that beat
   * came, and this one comes late after its time, it is where the beat was
   * heard. It never moves the clock.
   */
  private softerOnset(heardAt: number): void {
    if (!this.fit || !this.settled) return;
    const found = this.nearestToFit(heardAt);
    if (!found || this.heardAt(found.s) !== null) return;
    const audio = found.s * 1000;
    const late = heardAt - audio - this.offsetAt(audio);
    if (late > 0 && late <= CUT_IN_MAX_MS) this.placeHeardAt(audio, heardAt);
  }

  /** The output moved: the clock starts again from this onset, at the rate it had. */
  private follow(pair: Pair): void {
    const drift = this.fit?.drift ?? 0;
    this.carriedDrift = drift;
    this.pairs = [pair];
    this.outliers = [];
    this.fit = { audio0: pair.audio, offset0: pair.offset, drift };
    this.placeHeard(pair);
  }

  private placeHeard(pair: Pair): void {
    this.placeHeardAt(pair.audio, pair.audio + this.offsetAt(pair.audio));
  }

  /**
   * A sound begun late is heard where it starts, not where its beat was
   * planned. Its start is known only to the context's coarse clock, so it
   * teaches the mapping nothing.
   */
  private placeCut(found: Scheduled, heardAt: number, crossing: number | null): void {
    const from = Math.max(found.s, found.cutAt as number);
    this.placeHeardAt(found.s * 1000, heardAt - (crossing === null ? 0 : (crossing - from) * 1000));
  }

  private placeHeardAt(audio: number, page: number): void {
    const beats = this.heardBeats.filter((b) => b.audio !== audio && b.audio >= audio - SCHEDULE_MEMORY_S * 1000);
    this.heardBeats = [...beats, { audio, page }];
  }

  /** Forgets the pairs: after a pause the sound's clock stands in another place against the page's. */
  clear(): void {
    this.settled = false;
    this.heardBeats = [];
    this.carriedDrift = 0;
    this.pairs = [];
    this.others = [];
    this.outliers = [];
    this.fit = null;
  }

  /** The beat sound the fit expects nearest the onset; null when another sound is nearer. */
  private nearestToFit(heardAt: number): Scheduled | null {
    const miss = (s: number) => Math.abs(heardAt - s * 1000 - this.offsetAt(s * 1000));
    let best: Scheduled | null = null;
    for (const e of this.scheduled) if (!best || miss(e.s) < miss(best.s)) best = e;
    if (best && this.others.some((s) => miss(s) < miss((best as Scheduled).s))) return null;
    return best;
  }

  /** The latest sound rendered before the onset, within the believable latency. */
  private firstRenderedBefore(heardAt: number, renderedAt: (s: number) => number): Scheduled | null {
    let best: { e: Scheduled; latency: number } | null = null;
    for (const e of this.scheduled) {
      const latency = heardAt - renderedAt(e.s);
      if (!(latency >= -HEARD_AHEAD_MS && latency <= MAX_LATENCY_MS)) continue;
      if (!best || latency < best.latency) best = { e, latency };
    }
    return best?.e ?? null;
  }

  private keep(pair: Pair): void {
    this.outliers = [];
    this.pairs = this.pairs.filter((p) => p.audio !== pair.audio);
    this.pairs.push(pair);
    this.pairs.sort((a, b) => a.audio - b.audio);
    const newest = this.pairs[this.pairs.length - 1].audio;
    this.pairs = this.pairs.filter((p) => p.audio >= newest - FIT_WINDOW_MS).slice(-FIT_MAX_PAIRS);
    if (this.pairs.length >= 2) this.settled = true;
    this.refit();
    this.placeHeard(pair);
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
      : this.carriedDrift;
    this.fit = { audio0, offset0: my - drift * mx, drift };
  }
}
