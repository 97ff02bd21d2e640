// Rounding in the front end goes to the nearest whole with halves toward
// positive infinity, which is exactly what Math.round does.

export function roundTenths(value: number): number {
  return Math.round(value * 10) / 10;
}

/** Middle of the sorted list, or the mean of the two middle values; rounded; 0 when empty. */
export function roundedMedian(values: number[]): number {
  return values.length === 0 ? 0 : Math.round(median(values));
}

/** The values in ascending order, as a new list. */
function ascending(values: readonly number[]): ArrayLike<number> {
  // A typed array sorts numbers natively, many times faster on long lists; it
  // orders NaN (and values that are no numbers) otherwise, so those keep the comparison.
  if (values.every((v) => typeof v === 'number' && !Number.isNaN(v))) return Float64Array.from(values).sort();
  return [...values].sort((a, b) => a - b);
}

/** Middle of the sorted list, or the mean of the two middle values; not rounded; 0 when empty. */
export function median(values: number[]): number {
  if (values.length === 0) return 0;
  const sorted = ascending(values);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/** Median whose odd-count middle value stays unrounded; an even count's mean is rounded; 0 when empty. */
export function medianValue(values: number[]): number {
  if (values.length === 0) return 0;
  return values.length % 2 === 1 ? median(values) : Math.round(median(values));
}

export function roundedMean(values: number[]): number {
  if (values.length === 0) return 0;
  return Math.round(values.reduce((sum, v) => sum + v, 0) / values.length);
}

/** round(part / whole x 100), 0 when whole is 0. */
export function percent(part: number, whole: number): number {
  return whole === 0 ? 0 : Math.round((part / whole) * 100);
}

export function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

/**
 * Whole percents of counts over total that add up to 100: each share is cut
 * to its whole part and the missing points go to the largest cut-off
 * fractions; equal fractions go first to the lower index, or with
 * `ties: 'later'` to the higher. All zero when total is not above 0.
 */
export function largestRemainderPercents(counts: number[], total: number, ties: 'earlier' | 'later' = 'earlier'): number[] {
  if (!(total > 0)) return counts.map(() => 0);
  const shares = counts.map((c) => Math.floor((c * 100) / total));
  // For whole counts c*100 - share*total is exact, so equal fractions compare equal.
  const order = counts
    .map((c, index) => ({ index, fraction: c * 100 - shares[index] * total }))
    .sort((a, b) => b.fraction - a.fraction || (ties === 'earlier' ? a.index - b.index : b.index - a.index));
  let missing = 100 - shares.reduce((a, b) => a + b, 0);
  for (const { index } of order) {
    if (missing <= 0) break;
    shares[index] += 1;
    missing -= 1;
  }
  return shares;
}
