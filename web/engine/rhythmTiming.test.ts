import {
  beatBallPercent, comboTier, correctThresholdMs, countsForCombo, gradeTap, isHitGrade, perfectWindowMs,
  type HitGrade,
} from './rhythmTiming';

describe('start level tables', () => {
  it.each([
    [1, 80, 150], [0, 80, 150], [-3, 80, 150], [1.5, 30, 80], [2, 50, 110], [3, 30, 80], [7, 30, 80],
    [undefined, 30, 80], ['2', 30, 80], [NaN, 30, 80],
  ])('level %s: perfect %i ms, correct %i ms', (level, perfect, correct) => {
    expect(perfectWindowMs(level)).toBe(perfect);
    expect(correctThresholdMs(level)).toBe(correct);
  });
});

describe('gradeTap at the window edges', () => {
  it.each<[number, number, HitGrade]>([
    [1, 80, 'perfect'], [1, -80, 'perfect'], [1, 81, 'far'], [1, 150, 'far'], [1, 151, 'miss'],
    [2, 50, 'perfect'], [2, -51, 'early'], [2, 51, 'late'], [2, 80, 'late'], [2, 81, 'far'], [2, -150, 'far'],
    [3, 30, 'perfect'], [3, -31, 'early'], [3, 31, 'late'], [3, 80, 'late'], [3, 81, 'far'], [3, -151, 'miss'],
    [3, 0, 'perfect'],
  ])('level %i, error %i ms is %s', (level, error, grade) => {
    expect(gradeTap(error, perfectWindowMs(level))).toBe(grade);
  });
});

describe('combo rules', () => {
  it.each<[HitGrade, boolean, boolean, boolean]>([
    ['perfect', true, true, true],
    ['early', true, true, false],
    ['late', true, true, false],
    ['far', true, true, false],
    ['miss', false, false, false],
  ])('%s: hit %s, combo %s, perfect-only combo %s', (grade, hit, combo, perfectOnly) => {
    expect(isHitGrade(grade)).toBe(hit);
    expect(countsForCombo(grade)).toBe(combo);
    expect(countsForCombo(grade, true)).toBe(perfectOnly);
  });

  it.each([[4, 'plain'], [5, 'yellow'], [9, 'yellow'], [10, 'gold'], [20, 'orange'], [30, 'red'], [49, 'red'], [50, 'rainbow']])(
    'comboTier(%i) is %s', (combo, tier) => {
      expect(comboTier(combo)).toBe(tier);
    },
  );
});

describe('beatBallPercent', () => {
  it.each([[0, 50], [0.25, 75], [0.5, 0], [-0.25, 25], [1, 50], [-3, 50], [2.75, 25]])('position %d gives %d', (p, x) => {
    expect(beatBallPercent(p)).toBeCloseTo(x, 9);
  });
});
