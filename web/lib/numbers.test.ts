import { describe, expect, it } from 'vitest';
import { median, medianValue, roundedMedian } from './numbers';

/** The median as a plain comparison sort gives it: what the faster sort must match. */
function comparedMedian(values: number[]): number {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

const long = Array.from({ length: 10001 }, (_, i) => ((i * 7919) % 1000) - 500.25);

describe('median', () => {
  it.each([
    ['empty', [], 0],
    ['one value', [3], 3],
    ['odd count, unsorted', [5, -2, 9], 5],
    ['even count: mean of the middle two', [4, 1, 3, 2], 2.5],
    ['repeats', [2, 2, 1, 2], 2],
    ['fractions and negatives', [-0.5, 1.25, -3.75, 0.25], -0.125],
    ['large magnitudes', [1e300, -1e300, 5], 5],
    ['infinities', [Infinity, -Infinity, 1], 1],
  ])('%s', (_what, values, expected) => {
    expect(median(values)).toBe(expected);
    expect(median(values)).toBe(comparedMedian(values));
  });

  it('gives a long list the median a comparison sort gives', () => {
    expect(median(long)).toBe(comparedMedian(long));
  });

  it.each([
    ['a NaN among numbers', [3, Number.NaN, 1, 2]],
    ['a missing value', [3, undefined, 1] as unknown as number[]],
    ['null and text', [null, '7', 2, 5] as unknown as number[]],
  ])('keeps the comparison sort for %s', (_what, values) => {
    expect(Object.is(median(values), comparedMedian(values))).toBe(true);
  });

  it('leaves its input as it was', () => {
    const values = [3, 1, 2];
    median(values);
    expect(values).toEqual([3, 1, 2]);
  });

  it('rounds as its variants say', () => {
    expect(roundedMedian([1, 2])).toBe(2);
    expect(medianValue([1.4])).toBe(1.4);
    expect(medianValue([1, 2.2])).toBe(2);
  });
});
