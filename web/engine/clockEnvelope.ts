// The audio clock as WebKit shows it: `currentTime` moves in steps (a render
// quantum of 5.8 ms, or chunks of up to 64 ms), stands still under load and
// then jumps. A reading is never ahead of the clock it floors, only behind it
// (by the time since the last step, plus however late the page read it), so
// the clock is the upper envelope of the readings, not their mean.

/** Readings older than this leave the envelope. */
const WINDOW_MS = 16000;
const MAX_SAMPLES = 1200;
/** Below this span the rate is taken as 1: a drift shows only over seconds. */
const DRIFT_MIN_SPAN_MS = 2000;
/** The two clocks never drift apart faster than this (2,000 ppm). */
const MAX_RATE_DEVIATION = 0.002;
/**
 * A reading this far above the envelope means the clock jumped ahead: the
 * envelope starts afresh. A reading a little above it is kept: the envelope
 * had only lain low, for want of a reading right after a step.
 */
const JUMP_AHEAD_MS = 15;
/**
 * A reading further above the envelope than a render step moves it only once
 * the next reading confirms it, lying as far above and this close to it: a
 * reading paired with a page time taken before the page's thread stood (under
 * load) lies above it alone, and would move every tap after it.
 */
const LIFT_MS = 6;
const CONFIRM_AGREEMENT_MS = 12;
/** The newest readings, if they all lie this far below, with the clock moving, show a clock that fell back. */
const FALL_BACK_MS = 20;
const FALL_BACK_MIN_READINGS = 12;
const FALL_BACK_MIN_SPAN_MS = 200;

interface Reading {
  page: number;
  /** Audio ms minus page ms. */
  offset: number;
  audio: number;
}

export interface EnvelopeLine {
  page0: number;
  /** Audio ms minus page ms at page0. */
  offset0: number;
  rate: number;
}

export class ClockEnvelope {
  private readings: Reading[] = [];
  private line: EnvelopeLine | null = null;
  /** The last reading, when it lay well above the envelope: held until the next confirms it. */
  private held: Reading | null = null;

  clear(): void {
    this.readings = [];
    this.held = null;
    this.line = null;
  }

  /** Adds a reading: the clock showed audio time (s) at page time (ms). */
  add(page: number, audio: number): void {
    const reading = { page, offset: audio * 1000 - page, audio };
    const last = this.readings[this.readings.length - 1];
    if (last && page < last.page) return;
    const above = this.line ? reading.offset - this.offsetAt(page) : 0;
    const held = this.held;
    this.held = null;
    if (above > LIFT_MS) {
      if (!held || held.page >= page || Math.abs(held.offset - reading.offset) > CONFIRM_AGREEMENT_MS) {
        this.held = reading;
        return;
      }
      if (above > JUMP_AHEAD_MS) this.readings = [];
      this.readings.push(held);
    }
    this.readings.push(reading);
    this.dropOld(page);
    if (this.fellBack()) this.keepNewest();
    this.line = this.fit();
  }

  /** The fitted line, or null before the first reading. */
  current(): EnvelopeLine | null {
    return this.line;
  }

  private offsetAt(page: number): number {
    const line = this.line as EnvelopeLine;
    return line.offset0 + (line.rate - 1) * (page - line.page0);
  }

  private dropOld(now: number): void {
    let drop = 0;
    while (drop < this.readings.length - 1
      && (this.readings[drop].page < now - WINDOW_MS || this.readings.length - drop > MAX_SAMPLES)) drop += 1;
    if (drop > 0) this.readings = this.readings.slice(drop);
  }

  /** The newest readings move on together, all well below the envelope. */
  private newestRun(): Reading[] {
    const run: Reading[] = [];
    for (let i = this.readings.length - 1; i >= 0; i -= 1) {
      run.push(this.readings[i]);
      const span = this.readings[this.readings.length - 1].page - this.readings[i].page;
      if (run.length >= FALL_BACK_MIN_READINGS && span >= FALL_BACK_MIN_SPAN_MS) break;
    }
    return run.reverse();
  }

  private fellBack(): boolean {
    if (!this.line || this.readings.length <= FALL_BACK_MIN_READINGS) return false;
    const run = this.newestRun();
    const first = run[0];
    const last = run[run.length - 1];
    const span = last.page - first.page;
    if (run.length < FALL_BACK_MIN_READINGS || span < FALL_BACK_MIN_SPAN_MS) return false;
    if (run.length === this.readings.length) return false;
    // A clock that stands falls ever further behind; one that fell back runs on.
    if ((last.audio - first.audio) * 1000 < span / 2) return false;
    return run.every((r) => this.offsetAt(r.page) - r.offset > FALL_BACK_MS);
  }

  /** Keeps the newest run from where the clock last stood, which is where it runs on from. */
  private keepNewest(): void {
    const run = this.newestRun();
    let from = 0;
    for (let i = 1; i < run.length; i += 1) if (run[i].audio === run[i - 1].audio) from = i + 1;
    this.readings = run.slice(Math.min(from, run.length - 1));
  }

  /**
   * The line under which every reading lies and which lies closest to them:
   * the edge of their upper hull above their mean page time. A clock that
   * drifts gives a sloped hull; one line fits because the window is short.
   */
  private fit(): EnvelopeLine {
    const readings = this.readings;
    const page0 = readings[readings.length - 1].page;
    const hull: Reading[] = [];
    for (const r of readings) {
      while (hull.length >= 2 && isBelow(hull[hull.length - 2], r, hull[hull.length - 1])) hull.pop();
      hull.push(r);
    }
    if (hull.length === 1 || page0 - readings[0].page < DRIFT_MIN_SPAN_MS) {
      return { page0, offset0: Math.max(...hull.map((r) => r.offset)), rate: 1 };
    }
    const mean = readings.reduce((sum, r) => sum + r.page, 0) / readings.length;
    let i = 0;
    while (i < hull.length - 2 && hull[i + 1].page < mean) i += 1;
    const a = hull[i];
    const b = hull[i + 1];
    const slope = b.page > a.page ? (b.offset - a.offset) / (b.page - a.page) : 0;
    const drift = Math.min(MAX_RATE_DEVIATION, Math.max(-MAX_RATE_DEVIATION, slope));
    // A clamped slope no longer touches the hull: lift the line onto its highest reading.
    let offset0 = -Infinity;
    for (const r of hull) offset0 = Math.max(offset0, r.offset + drift * (page0 - r.page));
    return { page0, offset0, rate: 1 + drift };
  }
}

/** Whether m lies on or below the straight line from a to b (so it is not on their upper hull). */
function isBelow(a: Reading, b: Reading, m: Reading): boolean {
  return (m.offset - a.offset) * (b.page - a.page) <= (b.offset - a.offset) * (m.page - a.page);
}
