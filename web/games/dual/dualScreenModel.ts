// What the two-hand screen derives from the round's position: the palm's lift
// and drop, where notes fall and how tall they are, and the next cue. Pure.
import type { Hand } from '../../engine/keyBindings';
import type { DualRhythmConfig } from './dualRhythmConfig';
import { dualPatternForCycle, type DualTarget } from './dualPattern';
import { firstAtOrAfter } from './dualMatching';

export type DualHandPhase = 'idle' | 'strike' | 'lift' | 'drop';

export interface DualHandMotionState {
  phase: DualHandPhase;
  /** 0: the palm on its contact line; 1: at the top of its path. */
  lift: number;
}

const IDLE: DualHandMotionState = { phase: 'idle', lift: 0 };
const STRIKE_SECONDS = 0.08;
const STRIKE_SHARE_OF_GAP = 0.15;
const TOP_AT = 0.4;

const beatsCache = new WeakMap<readonly DualTarget[], Record<Hand, number[]>>();

function handBeats(notes: readonly DualTarget[], hand: Hand): number[] {
  let cached = beatsCache.get(notes);
  if (!cached) {
    const distinct = (h: Hand) => [...new Set(notes.filter((n) => n.hand === h).map((n) => n.beatIndex))].sort((a, b) => a - b);
    cached = { left: distinct('left'), right: distinct('right') };
    beatsCache.set(notes, cached);
  }
  return cached[hand];
}

const smoothstep = (v: number) => {
  const t = Math.min(1, Math.max(0, v));
  return 3 * t * t - 2 * t * t * t;
};

function liftAndDrop(p: number, strikeFraction: number): DualHandMotionState {
  if (p < TOP_AT) return { phase: 'lift', lift: smoothstep((p - strikeFraction) / (TOP_AT - strikeFraction)) };
  return { phase: 'drop', lift: 1 - smoothstep((p - TOP_AT) / (1 - TOP_AT)) };
}

/** The palm rests on each note briefly, rises to its top 40 % of the way to the next, and lands on it. */
export function dualHandMotion(notes: readonly DualTarget[], hand: Hand, position: number, beatSeconds: number): DualHandMotionState {
  if (!Number.isFinite(position) || !Number.isFinite(beatSeconds) || beatSeconds <= 0) return IDLE;
  const beats = handBeats(notes, hand);
  if (beats.length === 0) return IDLE;
  let next = 0;
  while (next < beats.length && beats[next] <= position) next += 1;
  const positiveOr1 = (gap: number) => (gap > 0 ? gap : 1);
  if (next === 0) {
    const gap = beats.length > 1 ? positiveOr1(beats[1] - beats[0]) : 1;
    const p = 1 - (beats[0] - position) / gap;
    return p < 0 ? IDLE : liftAndDrop(p, 0);
  }
  const current = beats[next - 1];
  const hasNext = next < beats.length;
  const gap = hasNext ? beats[next] - current : next >= 2 ? beats[next - 1] - beats[next - 2] : 1;
  const elapsed = position - current;
  const strike = Math.min(STRIKE_SECONDS / beatSeconds, STRIKE_SHARE_OF_GAP * gap);
  if (elapsed < strike) return { phase: 'strike', lift: 0 };
  if (!hasNext) return IDLE;
  return liftAndDrop(elapsed / gap, strike / gap);
}

/** A note's centre in percent of the track height: near the top one view ahead, on the hit line (80 %) on its beat. */
export function dualNoteTopPercent(beatIndex: number, position: number, visibleBeats: number): number {
  return 80 - ((beatIndex - position) / visibleBeats) * 76;
}

/** The notes drawn at a position: from 0.8 beat behind up to 0.2 beat beyond the view. */
export function dualVisibleNotes(schedule: readonly DualTarget[], position: number, visibleBeats: number): DualTarget[] {
  const from = firstAtOrAfter(schedule, position - 0.8);
  const to = firstAtOrAfter(schedule, position + visibleBeats + 0.2);
  return schedule.slice(from, to);
}

/** Notes per beat of a hand in the cycle of the next note (the last once every note has passed). */
export function dualNotesPerBeat(config: DualRhythmConfig, schedule: readonly DualTarget[], position: number, hand: Hand): number {
  const next = schedule[firstAtOrAfter(schedule, position)] ?? schedule[schedule.length - 1];
  const pattern = dualPatternForCycle(config, next?.cycleIndex ?? 0);
  return Math.max(1, (hand === 'left' ? pattern.leftHits : pattern.rightHits) / pattern.cycleBeats);
}

export function dualNoteHeight(trackHeight: number, visibleBeats: number, notesPerBeat: number): number {
  return Math.max(8, Math.min(30, (trackHeight * 0.76) / (visibleBeats * notesPerBeat) - 6));
}

/** The next note to play at or after the position, and the one after when both hands strike together. */
export function dualNextCue(notes: readonly DualTarget[], position: number): DualTarget[] {
  const i = firstAtOrAfter(notes, Math.max(0, position));
  const first = notes[i];
  if (!first) return [];
  const second = notes[i + 1];
  if (second && second.beatIndex === first.beatIndex && second.hand !== first.hand) return [first, second];
  return [first];
}

/** The count of the lead-in heading, 4 down to 1. */
export function dualLeadInCount(position: number): number {
  return Math.max(1, Math.ceil(-position));
}
