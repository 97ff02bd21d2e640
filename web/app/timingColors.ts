export type TimingDirection = 'early' | 'late' | 'onTime';

export const timingColors = {
  early: '#4aa3ff',
  late: '#ff6b5e',
  onTime: '#ffd66b',
  miss: '#9aa9c2',
} as const;

export function timingDirection(errorMs: number): TimingDirection {
  if (errorMs < 0) return 'early';
  if (errorMs > 0) return 'late';
  return 'onTime';
}

export function timingColorOf(errorMs: number): string {
  return timingColors[timingDirection(errorMs)];
}

/**
 * Whole percentages of counts that are never negative and always sum to 100:
 * each share is floored and the points left over go to the largest
 * remainders; ties go to the later share.
 */
export function wholeShares(counts: number[]): number[] {
  const total = counts.reduce((a, b) => a + b, 0);
  if (total === 0) return counts.map(() => 0);
  const exact = counts.map((c) => (c / total) * 100);
  const shares = exact.map(Math.floor);
  let left = 100 - shares.reduce((a, b) => a + b, 0);
  const order = exact
    .map((value, index) => ({ index, remainder: value - Math.floor(value) }))
    .sort((a, b) => b.remainder - a.remainder || b.index - a.index);
  for (const { index } of order) {
    if (left <= 0) break;
    shares[index] += 1;
    left -= 1;
  }
  return shares;
}
