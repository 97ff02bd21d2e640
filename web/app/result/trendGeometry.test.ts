import {
  bestIndex, bubbleBox, defaultAxisLabel, labelledIndexes, pointX, pointY, trendAxis, trendPaths, valueWithUnit,
} from './trendGeometry';

describe('trendAxis', () => {
  it.each([
    { values: [50, 50, 50], axis: { lo: 48, hi: 54, step: 2 } },
    { values: [0, 0], axis: { lo: 0, hi: 3, step: 1 } },
    { values: [20, 120], axis: { lo: 2, hi: 140, step: 46 } },
    { values: [61, 88, 75], axis: { lo: 56, hi: 95, step: 13 } },
    { values: [1, 2], axis: { lo: 0, hi: 6, step: 2 } },
  ])('$values → $axis', ({ values, axis }) => {
    expect(trendAxis(values)).toEqual(axis);
  });
});

describe('point geometry', () => {
  it('spreads points over 70..970 and maps the axis onto 380..40', () => {
    expect([0, 1, 2].map((i) => pointX(i, 3))).toEqual([70, 520, 970]);
    const axis = { lo: 48, hi: 54, step: 2 };
    expect(pointY(48, axis)).toBe(380);
    expect(pointY(54, axis)).toBe(40);
    expect(pointY(51, axis)).toBe(210);
    expect(pointY(5, { lo: 5, hi: 5, step: 0 })).toBe(380);
  });

  it('keeps the bubble inside the plot and below the top', () => {
    expect(bubbleBox(970, 40)).toEqual({ left: 890, top: 4 });
    expect(bubbleBox(70, 300)).toEqual({ left: 70, top: 238 });
    expect(bubbleBox(500, 200)).toEqual({ left: 445, top: 138 });
  });

  it('closes the area under the line at y 420', () => {
    expect(trendPaths([{ x: 70, y: 100 }, { x: 970, y: 200 }])).toEqual({
      line: 'M70 100 L970 200',
      area: 'M70 100 L970 200 L970 420 L70 420 Z',
    });
  });
});

describe('bestIndex', () => {
  it.each([
    [[30, 20, 20, 40], false, 1],
    [[30, 20, 20, 40], true, 3],
    [[70, 90, 90], true, 1],
    [[50, 50, 50], true, null],
    [[], false, null],
  ])('%o higherBetter %s → %s', (values, higherBetter, index) => {
    expect(bestIndex(values, higherBetter)).toBe(index);
  });
});

describe('axis labels', () => {
  it.each([
    [1, [0]],
    [2, [0, 1]],
    [3, [0, 1, 2]],
    [10, [0, 4, 9]],
  ])('%i points label %o', (count, indexes) => {
    expect(labelledIndexes(count)).toEqual(indexes);
  });

  it('names the last point, today by its time and other days by month and day', () => {
    const now = new Date(2026, 2, 5, 18, 0);
    expect(defaultAxisLabel(new Date(2026, 2, 1, 9, 0).toISOString(), true, now)).toBe('本次');
    expect(defaultAxisLabel(new Date(2026, 2, 5, 9, 7).toISOString(), false, now)).toBe('今天 9:07');
    expect(defaultAxisLabel(new Date(2026, 1, 28, 9, 7).toISOString(), false, now)).toBe('2/28');
  });

  it.each([
    [42, '%', '42%'],
    [38, 'ms', '38 ms'],
    [undefined, 'ms', '—'],
  ])('%s with unit %s reads %s', (value, unit, text) => {
    expect(valueWithUnit(value, unit)).toBe(text);
  });
});
