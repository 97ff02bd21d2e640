// How long after it is rendered a beat sound is heard, learned from the sound
// itself: the host listens to what the sound server plays and reports each
// click's onset, which is matched to the beat sound scheduled nearest to it.
// WebKitGTK reports no output latency, and the real one moves while a round
// plays (a queue that grows, a gap after a stall), so it is followed beat by beat.

/** Onsets further than this from any expected sound are someone else's. */
const FIRST_MATCH_MS = 150;
/** Once settled, an onset must lie this close to the expected time ... */
const SETTLED_MATCH_MS = 12;
/** ... unless this many in a row agree with each other on a new latency. */
const SHIFT_ONSETS = 2;
const SHIFT_AGREEMENT_MS = 4;
const KEPT_SAMPLES = 3;
const SETTLED_SAMPLES = 2;
/** Sounds scheduled longer ago than this can no longer be heard. */
const SCHEDULE_MEMORY_S = 3;
/** No latency outside this range is believable. */
const MAX_LATENCY_MS = 500;

export class HeardLatency {
  private scheduled: number[] = [];
  private samples: number[] = [];
  private outliers: number[] = [];

  /** A beat sound was scheduled to start at audio time s. */
  note(s: number): void {
    if (!Number.isFinite(s)) return;
    this.scheduled.push(s);
    const newest = Math.max(...this.scheduled);
    this.scheduled = this.scheduled.filter((t) => t >= newest - SCHEDULE_MEMORY_S);
  }

  /**
   * A sound started to be heard at page time `onsetAt`; `renderedAt(s)` is the
   * page time at which audio time s is rendered.
   */
  onset(onsetAt: number, renderedAt: (s: number) => number): void {
    const current = this.latencyMs();
    const expected = current ?? 0;
    let best: number | null = null;
    for (const s of this.scheduled) {
      const latency = onsetAt - renderedAt(s);
      if (latency < -1 || latency > MAX_LATENCY_MS) continue;
      if (best === null || Math.abs(latency - expected) < Math.abs(best - expected)) best = latency;
    }
    if (best === null) return;
    const limit = current === null ? FIRST_MATCH_MS + MAX_LATENCY_MS : SETTLED_MATCH_MS;
    if (Math.abs(best - expected) <= limit) {
      this.outliers = [];
      this.keep(best);
      return;
    }
    // A run of onsets that agree on another latency: the output moved.
    this.outliers = this.outliers.filter((o) => Math.abs(o - best) <= SHIFT_AGREEMENT_MS);
    this.outliers.push(best);
    if (this.outliers.length >= SHIFT_ONSETS) {
      this.samples = [...this.outliers];
      this.outliers = [];
    }
  }

  private keep(latency: number): void {
    this.samples.push(latency);
    if (this.samples.length > KEPT_SAMPLES) this.samples.shift();
  }

  /** The median of the latest matched onsets, or null before enough were heard. */
  latencyMs(): number | null {
    if (this.samples.length < SETTLED_SAMPLES) return null;
    const sorted = [...this.samples].sort((a, b) => a - b);
    const mid = sorted.length >> 1;
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  }
}
