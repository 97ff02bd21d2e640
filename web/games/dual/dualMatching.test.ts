import { defaultDualConfig, type DualRhythmConfig } from './dualRhythmConfig';
import { dualSchedule, type DualTarget } from './dualPattern';
import { dualDeadlineOrder, dualTargetWindowMs, gradeDualHit, matchDualTap } from './dualMatching';

const config = (fields: Partial<DualRhythmConfig> = {}): DualRhythmConfig => ({ ...defaultDualConfig, ...fields });
const note = (id: string, hand: 'left' | 'right', beatIndex: number): DualTarget => ({
  id, hand, beatIndex, cycleIndex: 0, cycleBeat: beatIndex, patternId: 'custom',
});

describe('dualTargetWindowMs', () => {
  it.each([
    ['quarter / eighth at 54 BPM', config(), 60000 / 54, [150]],
    ['sixteenths at 120 BPM', config({ leftNote: 'sixteenth', rightNote: 'sixteenth' }), 500, [56.25]],
    ['triplets at 90 BPM', config({ leftNote: 'eighthTriplet', rightNote: 'eighthTriplet' }), 60000 / 90, [100]],
  ])('%s', (_name, cfg, beatMs, windows) => {
    const values = new Set([...dualTargetWindowMs(dualSchedule(cfg, 8), beatMs).values()].map((w) => Math.round(w * 1000) / 1000));
    expect([...values]).toEqual(windows);
  });

  it('uses only the same hand as neighbours, a lone note counting a gap of one beat', () => {
    const notes = [note('a', 'left', 0), note('b', 'left', 0.25), note('c', 'left', 2), note('d', 'right', 0.1)];
    const windows = dualTargetWindowMs(notes, 200);
    expect(Object.fromEntries(windows)).toEqual({ a: 22.5, b: 22.5, c: 150, d: 90 });
    expect(dualTargetWindowMs(notes, Number.NaN).get('c')).toBe(0);
  });

  it('orders the deadlines by note time plus window', () => {
    const notes = [note('wide', 'left', 0.2), note('narrow', 'right', 0.3), note('n2', 'right', 0.4), note('late', 'left', 3)];
    const windows = dualTargetWindowMs(notes, 1000);
    expect(dualDeadlineOrder(notes, 1000, windows).map((n) => n.id)).toEqual(['narrow', 'wide', 'n2', 'late']);
  });
});

describe('matchDualTap', () => {
  const notes = dualSchedule(config({ leftNote: 'eighth', rightNote: 'quarter' }), 4);
  const beatMs = 1000;
  const windows = dualTargetWindowMs(notes, beatMs);
  const match = (hand: 'left' | 'right', position: number, consumed: string[] = []) =>
    matchDualTap(notes, new Set(consumed), hand, position, beatMs, windows);

  it.each([
    ['on the beat', 'left', 1, 'dual-notation-0-2-left', 0],
    ['early within the window', 'left', 0.88, 'dual-notation-0-2-left', -120],
    ['late within the window', 'right', 2.15, 'dual-notation-0-2-right', 150],
  ] as const)('%s', (_name, hand, position, id, error) => {
    expect(match(hand, position)).toMatchObject({ target: { id }, errorMs: expect.closeTo(error, 6) });
  });

  it.each([
    ['beyond the window', 'right', 2.2, []],
    ['halfway between two notes', 'left', 1.25, []],
    ['only a consumed note in reach', 'left', 1.02, ['dual-notation-0-2-left']],
    ['a position that is no number', 'left', Number.NaN, []],
  ] as const)('nothing for a tap %s', (_name, hand, position, consumed) => {
    expect(match(hand, position, [...consumed])).toBeUndefined();
  });

  it('prefers the earlier note between equal errors', () => {
    const pair = [note('a', 'left', 0), note('b', 'left', 0.2)];
    const result = matchDualTap(pair, new Set(), 'left', 0.1, 1000, new Map([['a', 150], ['b', 150]]));
    expect(result?.target.id).toBe('a');
  });
});

describe('gradeDualHit', () => {
  it.each([
    [33, 80, 56.25, 'perfect'], [34, 80, 56.25, 'late'], [-31, 30, 56.25, 'early'], [30, 30, 150, 'perfect'], [0, 50, -5, 'perfect'],
    [-1, 50, -5, 'early'],
  ])('error %d ms with level window %i and note window %d is %s', (error, level, window, grade) => {
    expect(gradeDualHit(error, level, window)).toBe(grade);
  });
});
