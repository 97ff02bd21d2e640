// Geometry of the small trend lines: a game's row in the records (a 120 x 36
// view box) and the share card's.

export interface SparkBox {
  width: number;
  height: number;
  /** Room kept free at each side and at the top and bottom. */
  padX: number;
  padY: number;
}

export const rowSpark: SparkBox = { width: 120, height: 36, padX: 2, padY: 4 };

/** Points of the line across the box, lowest value at the bottom; none with fewer than two values. */
export function sparklinePoints(values: readonly number[], box: SparkBox): Array<{ x: number; y: number }> {
  if (values.length < 2) return [];
  const lo = Math.min(...values);
  const range = Math.max(...values) - lo || 1;
  const n = values.length;
  const { width, height, padX, padY } = box;
  return values.map((v, i) => ({ x: padX + (i / (n - 1)) * (width - 2 * padX), y: height - padY - ((v - lo) / range) * (height - 2 * padY) }));
}

const oneDecimal = (v: number) => Math.round(v * 10) / 10;

/** A records row's line, with one decimal. */
export function rowSparklinePoints(values: readonly number[]): Array<{ x: number; y: number }> {
  return sparklinePoints(values, rowSpark).map(({ x, y }) => ({ x: oneDecimal(x), y: oneDecimal(y) }));
}

/** The share card's line, written with one decimal. */
export function cardSparklinePoints(values: readonly number[], width: number, height: number): Array<{ x: string; y: string }> {
  return sparklinePoints(values, { width, height, padX: 10, padY: 14 }).map(({ x, y }) => ({ x: x.toFixed(1), y: y.toFixed(1) }));
}
