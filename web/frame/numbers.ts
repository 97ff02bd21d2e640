// Rounding in the front end goes to the nearest whole with halves toward
// positive infinity, which is exactly what Math.round does.

export function roundTenths(value: number): number {
  return Math.round(value * 10) / 10;
}

/** Middle of the sorted list, or the mean of the two middle values; rounded; 0 when empty. */
export function roundedMedian(values: number[]): number {
  return values.length === 0 ? 0 : Math.round(median(values));
}

/** Median without rounding an odd count's middle value; an even count's mean is rounded. */
export function median(values: number[]): number {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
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
