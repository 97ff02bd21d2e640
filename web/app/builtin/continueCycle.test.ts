import type { RhythmTrial } from '../../engine';
import {
  completedSilentStretch, continueCycle, continueCycleSummary, displayedBeat, isSilentBeat, silentBeatTrials,
} from './continueCycle';

const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

/** One trial per beat of a round, in the order a round resolves them. */
function roundTrials(beats: number, error = (_i: number) => 0): RhythmTrial[] {
  return range(0, beats - 1).map((i) => ({
    id: `b${i}`, expectedAtMs: 5000 + i * 1000, tapAtMs: 5000 + i * 1000 + error(i), timingErrorMs: error(i),
    correct: Math.abs(error(i)) <= 110, reactionTimeMs: Math.abs(error(i)), answeredAt: '', inputSource: 'keyboard',
  }));
}

/** Cycles summarised while the trials of a round arrive one by one. */
function summariesDuring(trials: RhythmTrial[], level: number): number[] {
  const cycle = continueCycle(level);
  const seen = new Set<number>();
  trials.forEach((_, n) => {
    const stretch = completedSilentStretch(trials.slice(0, n + 1), cycle);
    if (stretch) seen.add(stretch.cycleIndex);
  });
  return [...seen];
}

describe('the silent-cycle schedule', () => {
  it.each([
    [0, { audible: 8, silent: 4 }],
    [1, { audible: 8, silent: 4 }],
    [2, { audible: 8, silent: 8 }],
    [3, { audible: 6, silent: 12 }],
    [4, { audible: 6, silent: 12 }],
  ])('level %i cycles %o', (level, cycle) => {
    expect(continueCycle(level)).toEqual(cycle);
  });

  it('level 1 at 60 BPM for 60 s saves beats 8-11, 20-23, 32-35, 44-47, 56-59 and summarises five cycles', () => {
    const cycle = continueCycle(1);
    const silent = range(0, 59).filter((i) => isSilentBeat(i, cycle));
    expect(silent).toEqual([...range(8, 11), ...range(20, 23), ...range(32, 35), ...range(44, 47), ...range(56, 59)]);
    const trials = roundTrials(60);
    expect(silentBeatTrials(trials, cycle).map((t) => t.id)).toEqual(silent.map((i) => `b${i}`));
    expect(summariesDuring(trials, 1)).toEqual([0, 1, 2, 3, 4]);
  });

  it('level 3 at 60 BPM for 30 s saves 18 trials and summarises only the first cycle', () => {
    const cycle = continueCycle(3);
    expect(range(0, 29).filter((i) => isSilentBeat(i, cycle))).toEqual([...range(6, 17), ...range(24, 29)]);
    const trials = roundTrials(30);
    expect(silentBeatTrials(trials, cycle)).toHaveLength(18);
    expect(summariesDuring(trials, 3)).toEqual([0]);
  });

  it('indexes trials by their beat time, whatever order they were resolved in', () => {
    const trials = roundTrials(12);
    const shuffled = [...trials.slice(6), ...trials.slice(0, 6)].reverse();
    expect(silentBeatTrials(shuffled, continueCycle(1)).map((t) => t.id)).toEqual(['b8', 'b9', 'b10', 'b11']);
  });

  it('a round ended in its first audible stretch saves nothing', () => {
    expect(silentBeatTrials(roundTrials(5), continueCycle(2))).toEqual([]);
  });

  it('summarises a stretch with its own silent trials only', () => {
    const stretch = completedSilentStretch(roundTrials(24), continueCycle(1));
    expect(stretch?.cycleIndex).toBe(1);
    expect(stretch?.trials.map((t) => t.id)).toEqual(['b20', 'b21', 'b22', 'b23']);
    expect(completedSilentStretch(roundTrials(23), continueCycle(1))).toBeNull();
  });

  it.each([
    [-2.4, 0],
    [-0.2, 0],
    [7.49, 7],
    [7.5, 8],
    [11.6, 12],
  ])('position %d shows beat %i', (position, beat) => {
    expect(displayedBeat(position)).toBe(beat);
  });
});

describe('continueCycleSummary', () => {
  const t = (timingErrorMs: number, correct = true, inputSource = 'keyboard') =>
    ({ timingErrorMs, correct, inputSource }) as RhythmTrial;

  it.each([
    { name: '3 of 4 steady is good', trials: [t(10), t(-20), t(15, false), t(5)], text: '3/4 在拍上 · 节奏很稳', good: true, drift: 15 },
    { name: '2 of 4 steady is not good', trials: [t(10), t(130, false), t(135, false), t(5)], text: '2/4 在拍上 · 节奏很稳', good: false, drift: 0 },
    { name: 'drifting 50 ms earlier', trials: [t(0), t(-5), t(-50), t(-55)], text: '4/4 在拍上 · 越拍越快', good: false, drift: -50 },
    { name: 'drifting later', trials: [t(-20), t(0), t(30), t(60)], text: '4/4 在拍上 · 越拍越慢', good: false, drift: 55 },
    { name: 'odd count leaves the middle out', trials: [t(0), t(999), t(40)], text: '3/3 在拍上 · 越拍越慢', good: false, drift: 40 },
    { name: 'fewer than two answered', trials: [t(300, false, 'none'), t(-90), t(300, false, 'none')], text: '1/3 在拍上 · 节奏很稳', good: false, drift: 0 },
  ])('$name', ({ trials, text, good, drift }) => {
    const summary = continueCycleSummary(trials);
    expect(summary.text).toBe(text);
    expect(summary.good).toBe(good);
    expect(summary.driftMs).toBe(drift);
  });

  it('leaves unanswered beats out of the drift', () => {
    const summary = continueCycleSummary([t(500, false, 'none'), t(0), t(500, false, 'none'), t(60)]);
    expect(summary).toMatchObject({ driftMs: 60, tendency: 'slower', hits: 2, total: 4 });
  });
});
