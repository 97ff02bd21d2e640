import { describe, expect, it } from 'vitest';
import type { HistoryFigures } from './historyFigures';
import { recordsFigures } from './records';
import { emptyTally, figuresOfTally, foldRound, pooledMedian, type ErrorBucket, type RecordsTally } from './recordsTally';
import { storedTally, tallyFromStored } from './storedRecordsTally';

const HOUR = 3_600_000;
const base = Date.UTC(2025, 2, 3, 9); // a Monday, weeks before a clock change in many zones

function round(n: number, over: Partial<HistoryFigures> = {}): HistoryFigures {
  const errors = Array.from({ length: 6 }, (_, i) => Math.abs(((n * 7 + i * 13) % 41) - 20) + ((n + i) % 4) * 0.25);
  return {
    id: `r-${n}`,
    participantId: 'p',
    task: 'rhythm',
    startedAt: new Date(base + n * 5 * HOUR).toISOString(),
    endedEarly: false,
    hero: (n * 17) % 100,
    assessment: false,
    threeStars: n % 3 === 0,
    taps: 6,
    level10: false,
    seconds: 30 + (n % 7) * 0.1,
    title: '节拍',
    pace: '60 BPM',
    score: n % 5 === 0 ? null : 60 + (n % 30),
    beat: { trials: 6, correct: n % 7, errors },
    ...over,
  };
}

const tasks = ['rhythm', 'rhythmDrum', 'rhythmDrive', 'rhythmEnglish', 'rhythmColor', 'rhythmSoccer', 'rhythmFruit'];

/** A long, mixed history: every game, assessments, rounds out of time order, equal starts, no beats, heroes that are no number. */
function mixed(count: number): HistoryFigures[] {
  return Array.from({ length: count }, (_, n) => {
    const task = tasks[n % tasks.length];
    const over: Partial<HistoryFigures> = { task };
    if (n % 11 === 0) Object.assign(over, { assessment: true, task: 'rhythm', reading: { completed: n % 2 === 0, validTiming: true, hitRate: n % 3 ? 80 : null } });
    if (n % 13 === 5) over.assessment = true; // an assessment that failed its validity test
    if (n % 9 === 4) over.startedAt = new Date(base + (n - 30) * 5 * HOUR).toISOString(); // saved late
    if (n % 10 === 7) over.startedAt = new Date(base + (n - 1) * 5 * HOUR).toISOString(); // equal to the round before
    if (n % 17 === 3) over.beat = undefined;
    if (n % 19 === 2) over.hero = Number.NaN;
    if (n % 23 === 1) over.level10 = true;
    return round(n, over);
  });
}

function foldAll(rounds: readonly HistoryFigures[], tally: RecordsTally = emptyTally()): RecordsTally {
  for (const r of rounds) foldRound(tally, r);
  return tally;
}

const throughStorage = (tally: RecordsTally) => tallyFromStored(JSON.parse(JSON.stringify(storedTally(tally))))!;

const now = new Date(base + 400 * 5 * HOUR + 2 * HOUR);

describe('records totals give the figures of the whole list', () => {
  const histories: Array<[string, HistoryFigures[]]> = [
    ['no rounds', []],
    ['one round', [round(0)]],
    ['one assessment', [round(0, { assessment: true, reading: { completed: true, validTiming: false, hitRate: 55 } })]],
    ['rounds of one day, two at one instant (a point a round)', [round(0), round(1), round(2, { startedAt: round(1).startedAt }), round(3)]],
    ['two weeks (a point a day)', Array.from({ length: 40 }, (_, n) => round(n))],
    ['a long mixed history (a point a week)', mixed(420)],
    ['newest rounds first in the log', mixed(150).reverse()],
    ['errors on half milliseconds', [0.5, 1.5, 2.5, 1.49, 0.51].map((e, n) => round(n * 40, { beat: { trials: 2, correct: 1, errors: [e, e + 1] } }))],
    ['the rounds of the last week only', Array.from({ length: 12 }, (_, n) => round(390 + n))],
  ];

  it.each(histories)('%s', (_label, rounds) => {
    const whole = recordsFigures(rounds, now);
    const tally = foldAll(rounds);
    expect(figuresOfTally(tally, now)).toEqual(whole);
    expect(figuresOfTally(throughStorage(tally), now)).toEqual(whole);
  });

  it.each([0, 1, 57, 200, 419])('kept after %i rounds and given the rest', (split) => {
    const rounds = mixed(420);
    const tally = foldAll(rounds.slice(split), throughStorage(foldAll(rounds.slice(0, split))));
    expect(figuresOfTally(tally, now)).toEqual(recordsFigures(rounds, now));
  });

  it.each([
    ['a start that is no time', { startedAt: 'yesterday' }],
    ['an error that is no number', { beat: { trials: 1, correct: 0, errors: [Number.NaN] } }],
  ])('leave a history with %s to the whole list', (_label, over) => {
    const tally = throughStorage(foldAll([round(0), round(1, over), round(2)]));
    expect(tally.inexact).toBe(true);
    expect(figuresOfTally(tally, now)).toBeUndefined();
  });
});

describe('pooledMedian', () => {
  const buckets = (errors: number[]) => {
    const map = new Map<number, ErrorBucket>();
    for (const e of errors) {
      const b = map.get(Math.round(e));
      if (b) Object.assign(b, { count: b.count + 1, min: Math.min(b.min, e), max: Math.max(b.max, e) });
      else map.set(Math.round(e), { count: 1, min: e, max: e });
    }
    return map;
  };

  it.each([
    [[], 0],
    [[3.2], 3],
    [[1.4, 2.6], 2], // (1.4 + 2.6) / 2 = 2
    [[1.5, 2.4], 2], // both round to 2
    [[0.4, 1.6], 1],
    [[0.2, 0.9], 1], // 0.55 rounds up
    [[0.2, 0.7], 0], // 0.45 rounds down
    [[5, 1, 9, 2.5], 4], // (2.5 + 5) / 2 = 3.75
  ])('of %j is %i', (errors, median) => {
    expect(pooledMedian(buckets(errors))).toBe(median);
  });
});

describe('stored totals', () => {
  it.each([
    ['not an object', 'totals'],
    ['a field of another kind', { ...(storedTally(foldAll([round(0)])) as object), total: 'one' }],
    ['a round that is not what this build stores', { ...(storedTally(foldAll([round(0)])) as object), recent: [[0, 0, { id: 1 }]] }],
  ])('read as nothing when %s', (_label, value) => {
    expect(tallyFromStored(value)).toBeUndefined();
  });

  it('read back as they were', () => {
    const tally = foldAll(mixed(100));
    expect(throughStorage(tally)).toEqual(tally);
  });
});
