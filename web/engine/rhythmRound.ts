// Beat bookkeeping of one round on the audio clock: which beats are scheduled,
// which are still open, matching a tap to the nearest open beat and declaring
// misses. Pure: times in, beat indices out.

export interface RoundPlan {
  /** Audio time (s) of beat 0. */
  first: number;
  /** Beat length (s). */
  beatSeconds: number;
  /** Number of beats; 0 for an open-ended round. */
  total: number;
}

export interface BeatMatch {
  index: number;
  /** Audio time (s) of the matched beat. */
  time: number;
}

/** Seconds after a timed round's last beat at which it ends. */
export const ROUND_TAIL_SECONDS = 1.7;
/** Beats kept scheduled ahead of the current one in an open-ended round. */
export const UNLIMITED_LOOKAHEAD_BEATS = 10;
/** Beats behind the current one that scheduling still considers. */
export const SCHEDULE_BEHIND_BEATS = 2;
/** How far ahead of its beat a music layer is placed. */
export const MUSIC_LAYER_LOOKAHEAD_BEATS = 0.35;

// Distances closer than this (ms) count as equal, so float noise in beat times
// never decides a tie or the inclusive edge of the match window.
const TIE_EPSILON_MS = 1e-6;

export class RhythmRound {
  readonly first: number;
  readonly beatSeconds: number;
  readonly total: number;
  /** Scheduled beats not yet answered or missed, in ascending order. */
  private readonly open = new Set<number>();
  private highestScheduled = -1;
  private lastLayerBeat = -1;

  constructor(plan: RoundPlan) {
    this.first = plan.first;
    this.beatSeconds = plan.beatSeconds;
    this.total = plan.total;
  }

  get unlimited(): boolean {
    return this.total <= 0;
  }

  beatTime(index: number): number {
    return this.first + index * this.beatSeconds;
  }

  position(audioTime: number): number {
    return (audioTime - this.first) / this.beatSeconds;
  }

  hasScheduled(): boolean {
    return this.highestScheduled >= 0;
  }

  /** Marks and returns the beats that become scheduled at position p. */
  scheduleFor(p: number): number[] {
    const floorP = Math.floor(p);
    const from = Math.max(0, floorP - SCHEDULE_BEHIND_BEATS, this.highestScheduled + 1);
    const to = this.unlimited ? floorP + UNLIMITED_LOOKAHEAD_BEATS : this.total - 1;
    const added: number[] = [];
    for (let k = from; k <= to; k += 1) {
      this.open.add(k);
      this.highestScheduled = k;
      added.push(k);
    }
    return added;
  }

  /** Beats whose music layer is considered at position p (each only once). */
  layerBeatsFor(p: number): number[] {
    const from = Math.max(this.lastLayerBeat + 1, Math.floor(p) + 1);
    let to = Math.floor(p + MUSIC_LAYER_LOOKAHEAD_BEATS);
    if (!this.unlimited) to = Math.min(to, this.total - 1);
    const beats: number[] = [];
    for (let k = from; k <= to; k += 1) {
      this.lastLayerBeat = k;
      beats.push(k);
    }
    return beats;
  }

  /** Consumes and returns, ascending, the open beats half a beat behind audio time a. */
  takeMisses(audioTime: number): number[] {
    const missed: number[] = [];
    const half = this.beatSeconds / 2;
    for (const k of this.open) {
      if (!(audioTime > this.beatTime(k) + half)) break;
      this.open.delete(k);
      missed.push(k);
    }
    return missed;
  }

  /**
   * Consumes the open beat nearest to audio time aT (ties go to the lower
   * index) when it lies within half a beat, inclusive; null otherwise.
   */
  claim(tapAudioTime: number, intervalMs: number): BeatMatch | null {
    let best = -1;
    let bestDistance = Infinity;
    for (const k of this.open) {
      const distance = Math.abs(tapAudioTime - this.beatTime(k)) * 1000;
      if (distance < bestDistance - TIE_EPSILON_MS) {
        best = k;
        bestDistance = distance;
      } else if (this.beatTime(k) > tapAudioTime) {
        break;
      }
    }
    if (best < 0 || bestDistance > intervalMs / 2 + TIE_EPSILON_MS) return null;
    this.open.delete(best);
    return { index: best, time: this.beatTime(best) };
  }

  /** True while a scheduled beat is neither answered nor missed. */
  hasOpenBeats(): boolean {
    return this.open.size > 0;
  }

  /** A timed round is over 1.7 s after its last beat; an open-ended one never. */
  isOver(audioTime: number): boolean {
    if (this.unlimited) return false;
    return audioTime >= this.first + (this.total - 1) * this.beatSeconds + ROUND_TAIL_SECONDS;
  }
}

export function totalBeatsFor(durationSeconds: number, bpm: number): number {
  if (!(durationSeconds > 0)) return 0;
  return Math.max(1, Math.round((durationSeconds * bpm) / 60));
}
