import { timingColorOf, timingDirection, wholeShares } from './timingColors';

describe('timing direction and colour', () => {
  it.each([
    [-1, 'early', '#4aa3ff'],
    [0, 'onTime', '#ffd66b'],
    [3, 'late', '#ff6b5e'],
  ])('%d ms is %s in %s', (error, direction, color) => {
    expect(timingDirection(error)).toBe(direction);
    expect(timingColorOf(error)).toBe(color);
  });
});

describe('wholeShares', () => {
  it.each([
    { counts: [1, 1, 1], shares: [33, 33, 34] },
    { counts: [1, 7, 0], shares: [12, 88, 0] },
    { counts: [1, 3, 1], shares: [20, 60, 20] },
    { counts: [1, 4, 1], shares: [16, 67, 17] },
    { counts: [0, 0, 0], shares: [0, 0, 0] },
    { counts: [2, 0, 1], shares: [67, 0, 33] },
  ])('$counts → $shares', ({ counts, shares }) => {
    const got = wholeShares(counts);
    expect(got).toEqual(shares);
    if (counts.some((c) => c > 0)) expect(got.reduce((a, b) => a + b, 0)).toBe(100);
    expect(got.every((s) => s >= 0)).toBe(true);
  });
});
