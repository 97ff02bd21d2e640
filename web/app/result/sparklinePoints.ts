// The share card's small trend line.

/** Polyline points "x,y" with one decimal; empty for fewer than two values. */
export function sparklinePoints(values: readonly number[], width: number, height: number): Array<{ x: string; y: string }> {
  if (values.length < 2) return [];
  const lo = Math.min(...values);
  const range = Math.max(...values) - lo || 1;
  const n = values.length;
  return values.map((v, i) => ({
    x: ((i / (n - 1)) * (width - 20) + 10).toFixed(1),
    y: (height - 14 - ((v - lo) / range) * (height - 28)).toFixed(1),
  }));
}
