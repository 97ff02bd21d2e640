import { adaptiveTempo } from './adaptiveTempo';
import { levelProgress, levelTable, sessionStars, starsForAccuracy } from './levels';
import { record, trial, trialsAt } from '../records/testing/testRecords';

describe('stars', () => {
  it.each([
    [100, 3], [90, 3], [89, 2], [75, 2], [74, 1], [60, 1], [59, 0], [0, 0],
  ])('accuracy %d gives %d stars', (accuracy, stars) => expect(starsForAccuracy(accuracy)).toBe(stars));

  it.each([
    ['rhythmColor', 'rhythm-color-v4', null],
    ['rhythmDrive', 'rhythm-drive-v2', null],
    ['rhythm', 'rhythm-assessment-v1', null],
    ['rhythmDual', 'rhythm-dual-v4', 3],
    ['rhythmFruit', 'rhythm-fruit-v1', 3],
  ])('%s (%s) earns %s', (task, protocolVersion, stars) => {
    expect(sessionStars(record({ task, protocolVersion, trials: [trial(0)] }))).toBe(stars);
  });
});

describe('levelTable', () => {
  it('has ten rows ending at 96 BPM, advanced, 60 s', () => {
    expect(levelTable).toHaveLength(10);
    expect(levelTable.map((r) => r.n)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
    expect(levelTable[3]).toEqual({ n: 4, bpm: 54, difficulty: 2, seconds: 45 });
    expect(levelTable[9]).toEqual({ n: 10, bpm: 96, difficulty: 3, seconds: 60 });
  });
});

describe('levelProgress', () => {
  const round = (rhythmLevel: number | undefined, percent: number, task = 'rhythm') => record({ task, rhythmLevel, trials: trialsAt(percent) });

  it.each([
    { name: 'no level rounds', records: [round(undefined, 100)], stars: [0, 0, 0, 0, 0, 0, 0, 0, 0, 0], unlocked: 1 },
    { name: 'level 2 without level 1 stays locked', records: [round(2, 95)], stars: [0, 3, 0, 0, 0, 0, 0, 0, 0, 0], unlocked: 1 },
    { name: 'best stars stay', records: [round(1, 95), round(1, 50)], stars: [3, 0, 0, 0, 0, 0, 0, 0, 0, 0], unlocked: 2 },
    { name: 'levels 1 to 9 passed', records: Array.from({ length: 9 }, (_, i) => round(i + 1, 60)), stars: [1, 1, 1, 1, 1, 1, 1, 1, 1, 0], unlocked: 10 },
    { name: 'all ten passed', records: Array.from({ length: 10 }, (_, i) => round(i + 1, 60)), stars: [1, 1, 1, 1, 1, 1, 1, 1, 1, 1], unlocked: 10 },
    { name: 'other tasks and odd levels ignored', records: [round(1, 100, 'rhythmDrum'), round(11, 100), round(0, 100)], stars: [0, 0, 0, 0, 0, 0, 0, 0, 0, 0], unlocked: 1 },
    // the stars known before (the summaries') with those of the rounds since
    { name: 'earlier stars kept and raised', base: [2, 1, 0, 0, 0, 0, 0, 0, 0, 0], records: [round(1, 50), round(2, 95)], stars: [2, 3, 0, 0, 0, 0, 0, 0, 0, 0], unlocked: 3 },
  ])('$name', ({ records, stars, unlocked, base }) => {
    const progress = levelProgress(records, 'rhythm', base);
    expect(progress.stars).toEqual(stars);
    expect(progress.unlocked).toBe(unlocked);
    expect(progress.total).toBe(stars.reduce((a, b) => a + b, 0));
  });
});

describe('adaptiveTempo', () => {
  const free = (percent: number, startedAt: string, extra = {}) => record({ trials: trialsAt(percent), startedAt, ...extra });
  const two = (a: number, b: number) => [free(a, '2026-03-01T00:00:00Z'), free(b, '2026-03-02T00:00:00Z')];

  it.each([
    { name: 'one round only', records: [free(95, '2026-03-01')], bpm: 60, level: 2, want: null },
    { name: 'two at 85 and 90', records: two(85, 90), bpm: 60, level: 2, want: { bpm: 66, level: 2, text: '上两次都在 85% 以上，提速到 66 BPM' } },
    { name: 'speed up to 120', records: two(85, 90), bpm: 114, level: 2, want: { bpm: 120, level: 2 } },
    { name: 'at the top the level goes up', records: two(85, 90), bpm: 115, level: 2, want: { bpm: 115, level: 3, text: '速度已到上限，难度提高一档' } },
    { name: 'nothing past the hardest level', records: two(85, 90), bpm: 115, level: 3, want: null },
    { name: 'slow down on 59', records: [free(59, '2026-03-02')], bpm: 46, level: 2, want: { bpm: 40, level: 2, text: '上次低于 60%，放慢到 40 BPM' } },
    { name: 'at the bottom the level goes down', records: [free(59, '2026-03-02')], bpm: 45, level: 2, want: { bpm: 45, level: 1, text: '速度已最慢，难度降低一档' } },
    { name: 'nothing below level 1', records: [free(59, '2026-03-02')], bpm: 45, level: 1, want: null },
    { name: '60 changes nothing', records: [free(60, '2026-03-02')], bpm: 60, level: 2, want: null },
    { name: 'newest decides', records: [free(95, '2026-03-03'), free(50, '2026-03-02'), free(95, '2026-03-01')], bpm: 60, level: 2, want: null },
    { name: 'level rounds and assessments never count', records: [free(50, '2026-03-05', { rhythmLevel: 3 }), free(50, '2026-03-04', { protocolVersion: 'rhythm-assessment-v1' }), ...two(90, 90)], bpm: 60, level: 2, want: { bpm: 66 } },
  ])('$name', ({ records, bpm, level, want }) => {
    const got = adaptiveTempo(records, 'rhythm', bpm, level);
    if (want === null) expect(got).toBeNull();
    else expect(got).toMatchObject(want);
  });
});
