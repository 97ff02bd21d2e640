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
  // Whole-number arithmetic keeps equal remainders exactly equal.
  const shares = counts.map((c) => Math.floor((c * 100) / total));
  let left = 100 - shares.reduce((a, b) => a + b, 0);
  const order = counts
    .map((c, index) => ({ index, remainder: c * 100 - shares[index] * total }))
    .sort((a, b) => b.remainder - a.remainder || b.index - a.index);
  for (const { index } of order) {
    if (left <= 0) break;
    shares[index] += 1;
    left -= 1;
  }
  return shares;
}
