// The beat-continue game's cycles: a stretch of heard beats, then a stretch of
// silent beats the trainee keeps tapping through, repeating from beat 0.
import type { RhythmTrial } from '../../engine';

export interface ContinueCycle {
  audible: number;
  silent: number;
}

export type CycleTendency = 'faster' | 'slower' | 'steady';

export interface CycleSummary {
  hits: number;
  total: number;
  driftMs: number;
  tendency: CycleTendency;
  text: string;
  good: boolean;
}

const DRIFT_LIMIT_MS = 40;
const GOOD_SHARE = 0.7;

export function continueCycle(startLevel: number): ContinueCycle {
  if (startLevel <= 1) return { audible: 8, silent: 4 };
  if (startLevel === 2) return { audible: 8, silent: 8 };
  return { audible: 6, silent: 12 };
}

export const cycleLength = (cycle: ContinueCycle): number => cycle.audible + cycle.silent;

export function isSilentBeat(index: number, cycle: ContinueCycle): boolean {
  return index >= 0 && index % cycleLength(cycle) >= cycle.audible;
}

/** The beat under the display: the engine's position rounded, 0 during the lead-in. */
export function displayedBeat(position: number): number {
  return Math.max(0, Math.round(position));
}

/** Trials ordered by their beat; one trial per resolved beat, so the place is the beat index. */
export function indexedTrials<T extends Pick<RhythmTrial, 'expectedAtMs'>>(trials: readonly T[]): Array<{ index: number; trial: T }> {
  return [...trials]
    .sort((a, b) => a.expectedAtMs - b.expectedAtMs)
    .map((trial, index) => ({ index, trial }));
}

/** The trials of the silent beats, in beat order: what the round saves. */
export function silentBeatTrials<T extends Pick<RhythmTrial, 'expectedAtMs'>>(trials: readonly T[], cycle: ContinueCycle): T[] {
  return indexedTrials(trials)
    .filter(({ index }) => isSilentBeat(index, cycle))
    .map(({ trial }) => trial);
}

const mean = (values: number[]): number => values.reduce((a, b) => a + b, 0) / values.length;

export function continueCycleSummary(trials: ReadonlyArray<Pick<RhythmTrial, 'correct' | 'inputSource' | 'timingErrorMs'>>): CycleSummary {
  const hits = trials.filter((t) => t.correct).length;
  const total = trials.length;
  const answered = trials.filter((t) => t.inputSource !== 'none').map((t) => t.timingErrorMs);
  let driftMs = 0;
  if (answered.length >= 2) {
    const half = Math.floor(answered.length / 2);
    driftMs = Math.round(mean(answered.slice(-half)) - mean(answered.slice(0, half)));
  }
  const tendency: CycleTendency = driftMs <= -DRIFT_LIMIT_MS ? 'faster' : driftMs >= DRIFT_LIMIT_MS ? 'slower' : 'steady';
  const word = tendency === 'faster' ? ' · 越拍越快' : tendency === 'slower' ? ' · 越拍越慢' : ' · 节奏很稳';
  return {
    hits,
    total,
    driftMs,
    tendency,
    text: `${hits}/${total} 在拍上${word}`,
    good: tendency === 'steady' && hits >= Math.ceil(total * GOOD_SHARE),
  };
}

/**
 * The cycle just completed by the last resolved beat, when that beat closes a
 * silent stretch: its number and its silent trials. Null otherwise.
 */
export function completedSilentStretch<T extends Pick<RhythmTrial, 'expectedAtMs'>>(
  trials: readonly T[],
  cycle: ContinueCycle,
): { cycleIndex: number; trials: T[] } | null {
  const indexed = indexedTrials(trials);
  const last = indexed[indexed.length - 1];
  const length = cycleLength(cycle);
  if (!last || !isSilentBeat(last.index, cycle) || last.index % length !== length - 1) return null;
  const cycleIndex = Math.floor(last.index / length);
  const from = cycleIndex * length + cycle.audible;
  return { cycleIndex, trials: indexed.filter(({ index }) => index >= from && index <= last.index).map(({ trial }) => trial) };
}
