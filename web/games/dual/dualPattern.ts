// The two-hand rhythm as notes: the pattern of each cycle, the schedule of a
// round, the guided stages' lengths and the explanation grid. Pure.
import type { Hand } from '../../engine/keyBindings';
import { dualNoteByValue, dualPresets, normalizeDualConfig, roundClamp, type DualGuideStage, type DualPattern, type DualRhythmConfig } from './dualRhythmConfig';

/** One note of the schedule. */
export interface DualTarget {
  id: string;
  hand: Hand;
  /** Beats from the first beat of the round. */
  beatIndex: number;
  cycleIndex: number;
  /** Beats from the start of the cycle. */
  cycleBeat: number;
  patternId: string;
}

/** Notation positions lie on a grid of 12 ticks per beat, so coinciding notes of both hands are exactly equal. */
const TICKS_PER_BEAT = 12;
const NOTATION_CYCLE_BEATS = 4;
const MIXED_ROTATION = ['leftFourRightTwo', 'leftTwoRightFour', 'leftThreeRightTwo', 'leftTwoRightThree'];
const FALLBACK_PRESET = 'leftFourRightTwo';

const presetById = (id: unknown): DualPattern =>
  dualPresets.find((p) => p.id === id) ?? (dualPresets.find((p) => p.id === FALLBACK_PRESET) as DualPattern);

/** The beats of a cycle on which a hand strikes, spread as evenly as whole beats allow. */
export function dualHitBeats(cycleBeats: unknown, hits: unknown): number[] {
  const n = roundClamp(cycleBeats, 2, 8, 4);
  const h = roundClamp(hits, 1, n, 1);
  const beats: number[] = [];
  for (let k = 0; k < h; k += 1) {
    const beat = Math.floor((k * n) / h);
    if (beats[beats.length - 1] !== beat) beats.push(beat);
  }
  return beats;
}

export function dualPatternForCycle(config: DualRhythmConfig, cycleIndex: number): DualPattern {
  const c = normalizeDualConfig(config);
  if (c.mode === 'notation') {
    const left = dualNoteByValue(c.leftNote);
    const right = dualNoteByValue(c.rightNote);
    return {
      id: 'notation',
      label: `左 ${left.label} · 右 ${right.label}`,
      cycleBeats: NOTATION_CYCLE_BEATS,
      leftHits: NOTATION_CYCLE_BEATS * left.subdivision,
      rightHits: NOTATION_CYCLE_BEATS * right.subdivision,
      leftNote: left.value,
      rightNote: right.value,
    };
  }
  if (c.mode === 'custom') {
    return { id: 'custom', label: '自定义节奏', cycleBeats: c.cycleBeats, leftHits: c.leftHits, rightHits: c.rightHits };
  }
  if (c.mode === 'mixed') {
    const k = Number.isFinite(cycleIndex) ? Math.floor(cycleIndex) : 0;
    return { ...presetById(MIXED_ROTATION[((k % 4) + 4) % 4]) };
  }
  return { ...presetById(c.presetId) };
}

const byPositionLeftFirst = (a: DualTarget, b: DualTarget): number =>
  a.beatIndex - b.beatIndex || (a.hand === b.hand ? 0 : a.hand === 'left' ? -1 : 1);

function notationSchedule(config: DualRhythmConfig, totalBeats: number): DualTarget[] {
  const pattern = dualPatternForCycle(config, 0);
  const subdivisions: Record<Hand, number> = {
    left: dualNoteByValue(pattern.leftNote).subdivision,
    right: dualNoteByValue(pattern.rightNote).subdivision,
  };
  const targets: DualTarget[] = [];
  for (let c = 0; NOTATION_CYCLE_BEATS * c < totalBeats; c += 1) {
    for (const hand of ['left', 'right'] as const) {
      const s = subdivisions[hand];
      for (let n = 0; n < NOTATION_CYCLE_BEATS * s; n += 1) {
        const tick = (n * TICKS_PER_BEAT) / s;
        const beatIndex = (NOTATION_CYCLE_BEATS * TICKS_PER_BEAT * c + tick) / TICKS_PER_BEAT;
        if (beatIndex >= totalBeats) break;
        targets.push({
          id: `dual-notation-${c}-${n}-${hand}`, hand, beatIndex, cycleIndex: c, cycleBeat: tick / TICKS_PER_BEAT, patternId: 'notation',
        });
      }
    }
  }
  return targets.sort(byPositionLeftFirst);
}

function beatSchedule(config: DualRhythmConfig, totalBeats: number): DualTarget[] {
  const wholeBeats = Math.max(0, Math.floor(totalBeats));
  const targets: DualTarget[] = [];
  let beat = 0;
  for (let c = 0; beat < wholeBeats; c += 1) {
    const p = dualPatternForCycle(config, c);
    const left = new Set(dualHitBeats(p.cycleBeats, p.leftHits));
    const right = new Set(dualHitBeats(p.cycleBeats, p.rightHits));
    for (let j = 0; j < p.cycleBeats && beat < wholeBeats; j += 1, beat += 1) {
      const base = { beatIndex: beat, cycleIndex: c, cycleBeat: j, patternId: p.id };
      if (left.has(j)) targets.push({ id: `dual-${c}-${j}-left`, hand: 'left', ...base });
      if (right.has(j)) targets.push({ id: `dual-${c}-${j}-right`, hand: 'right', ...base });
    }
  }
  return targets;
}

/** Every note of both hands in a round of totalBeats beats, by position, left first at equal positions. */
export function dualSchedule(config: DualRhythmConfig, totalBeats: number): DualTarget[] {
  if (!Number.isFinite(totalBeats) || totalBeats <= 0) return [];
  return config.mode === 'notation' ? notationSchedule(config, totalBeats) : beatSchedule(config, totalBeats);
}

/** The first note of every cycle is accented. */
export function isDualCycleStart(target: Pick<DualTarget, 'cycleBeat'>): boolean {
  return target.cycleBeat === 0;
}

/** A demonstration lasts one cycle, a practice stage two. */
export function dualStageBeats(config: DualRhythmConfig, stage: DualGuideStage | string): number {
  const first = dualPatternForCycle(config, 0).cycleBeats;
  return stage === 'demo' ? first : first + dualPatternForCycle(config, 1).cycleBeats;
}

const gcd = (a: number, b: number): number => (b === 0 ? a : gcd(b, a % b));

/** One cell per equal time step of cycle 0 (one beat in notation), each listing the hands that strike in it. */
export function dualCycleGrid(config: DualRhythmConfig): Hand[][] {
  const pattern = dualPatternForCycle(config, 0);
  const cell = (left: boolean, right: boolean): Hand[] => [...(left ? ['left' as const] : []), ...(right ? ['right' as const] : [])];
  if (config.mode === 'notation') {
    const a = dualNoteByValue(pattern.leftNote).subdivision;
    const b = dualNoteByValue(pattern.rightNote).subdivision;
    const cells = (a * b) / gcd(a, b);
    return Array.from({ length: cells }, (_, i) => cell(i % (cells / a) === 0, i % (cells / b) === 0));
  }
  const left = new Set(dualHitBeats(pattern.cycleBeats, pattern.leftHits));
  const right = new Set(dualHitBeats(pattern.cycleBeats, pattern.rightHits));
  return Array.from({ length: pattern.cycleBeats }, (_, j) => cell(left.has(j), right.has(j)));
}
