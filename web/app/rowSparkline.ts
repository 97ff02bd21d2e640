// Geometry of the small trend line of a game's row, in a 120 x 36 view box.

export const sparkWidth = 120;
export const sparkHeight = 36;

const oneDecimal = (v: number) => Math.round(v * 10) / 10;

/** Points of the line; none with fewer than two values. */
export function sparklinePoints(values: readonly number[]): Array<{ x: number; y: number }> {
  if (values.length < 2) return [];
  const lo = Math.min(...values);
  const hi = Math.max(...values);
  const range = hi - lo || 1;
  const n = values.length;
  return values.map((v, i) => ({ x: oneDecimal((i / (n - 1)) * 116 + 2), y: oneDecimal(32 - ((v - lo) / range) * 28) }));
}
