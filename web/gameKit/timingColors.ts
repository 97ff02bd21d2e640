import { largestRemainderPercents } from '../lib/numbers';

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
  return largestRemainderPercents(counts, counts.reduce((a, b) => a + b, 0), 'later');
}
