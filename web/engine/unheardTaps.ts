// Taps on a beat whose sound was not yet heard when they came are placed
// against where the clock expected that beat. A gap in the output (the sound
// server starved for a moment) delays every sound after it by tens of ms,
// which the clock learns only from the next onset: a tap just before that
// beat is measured again once the beat's own onset is heard.
import type { RhythmTrial } from './engineTypes';

/** A beat not heard this long after its expected time never will be (its sound was lost). */
const GIVE_UP_MS = 4000;

interface Unheard<K> {
  key: K;
  /** Audio time (s) of the beat. */
  beatTime: number;
  /** The tap's page time (ms), unrounded. */
  tapAt: number;
  expectedAt: number;
}

export interface HeardBeat<K = string> {
  /** What the round knows the tap by (a trial's id, say). */
  key: K;
  tapAt: number;
  /** Page time (ms) at which the beat was heard. */
  heardAt: number;
}

export class UnheardTaps<K = string> {
  private taps: Unheard<K>[] = [];

  add(key: K, beatTime: number, tapAt: number, expectedAt: number): void {
    this.taps.push({ key, beatTime, tapAt, expectedAt });
  }

  /** The taps whose beats were heard since; those waited on too long are dropped unchanged. */
  settle(heardAt: (beatTime: number) => number | null, now: number): HeardBeat<K>[] {
    const heard: HeardBeat<K>[] = [];
    this.taps = this.taps.filter((tap) => {
      const at = heardAt(tap.beatTime);
      if (at !== null && Number.isFinite(at)) {
        heard.push({ key: tap.key, tapAt: tap.tapAt, heardAt: at });
        return false;
      }
      return now - tap.expectedAt <= GIVE_UP_MS;
    });
    return heard;
  }

  clear(): void {
    this.taps = [];
  }
}

/** The trial of a tap measured again against its beat as heard. */
export function measuredAgain(trial: RhythmTrial, beat: HeardBeat, correctThreshold: number): RhythmTrial {
  const error = Math.round(beat.tapAt - beat.heardAt) + 0;
  return {
    ...trial,
    expectedAtMs: Math.round(beat.heardAt),
    timingErrorMs: error,
    correct: Math.abs(error) <= correctThreshold,
    reactionTimeMs: Math.abs(error),
  };
}
