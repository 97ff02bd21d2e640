// Geometry of the trend chart, drawn in a view box 1000 wide and 470 high.

export interface TrendPoint {
  at: string;
  value: number;
}

export interface TrendAxis {
  lo: number;
  hi: number;
  step: number;
}

export const CHART_WIDTH = 1000;
export const CHART_HEIGHT = 470;
const LEFT = 70;
const PLOT_WIDTH = 900;
const BOTTOM = 380;
const PLOT_HEIGHT = 340;
const BUBBLE_WIDTH = 110;
const BUBBLE_LEFT_MIN = 70;
const BUBBLE_LEFT_MAX = 890;

/** A value axis from a whole number not below 0, spanning exactly three whole steps. */
export function trendAxis(values: readonly number[]): TrendAxis {
  const min = Math.min(...values);
  const max = Math.max(...values);
  const pad = Math.max(2, (max - min) * 0.18);
  const lo = Math.max(0, Math.floor(min - pad));
  const step = Math.max(1, Math.ceil((max + pad - lo) / 3));
  return { lo, hi: lo + 3 * step, step };
}

export const pointX = (index: number, count: number): number => LEFT + (PLOT_WIDTH * index) / (count - 1);

export function pointY(value: number, axis: TrendAxis): number {
  const span = axis.hi - axis.lo || 1;
  return BOTTOM - ((value - axis.lo) / span) * PLOT_HEIGHT;
}

/** Index of the best value (first on ties); null when all values are equal. */
export function bestIndex(values: readonly number[], higherBetter: boolean): number | null {
  if (values.length === 0 || values.every((v) => v === values[0])) return null;
  const best = higherBetter ? Math.max(...values) : Math.min(...values);
  return values.indexOf(best);
}

/** The value bubble over the last point: its left edge and top. */
export function bubbleBox(x: number, y: number): { left: number; top: number } {
  return {
    left: Math.min(BUBBLE_LEFT_MAX, Math.max(BUBBLE_LEFT_MIN, x - BUBBLE_WIDTH / 2)),
    top: Math.max(4, y - 62),
  };
}

/** The indexes that get an axis label (first, middle, last), each once. */
export function labelledIndexes(count: number): number[] {
  return [...new Set([0, Math.floor((count - 1) / 2), count - 1])];
}

const sameDay = (a: Date, b: Date): boolean =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

/** "本次" for the last point, "今天 H:MM" for today, "M/D" otherwise (local time). */
export function defaultAxisLabel(at: string, isLast: boolean, now: Date): string {
  if (isLast) return '本次';
  const when = new Date(at);
  if (sameDay(when, now)) return `今天 ${when.getHours()}:${String(when.getMinutes()).padStart(2, '0')}`;
  return `${when.getMonth() + 1}/${when.getDate()}`;
}

/** A value with its unit: "%" follows directly, other units after a blank. */
export function valueWithUnit(value: number | undefined, unit: string): string {
  if (value === undefined) return '—';
  return unit === '%' ? `${value}%` : `${value} ${unit}`;
}

/** The line through the points and the area under it down to y 420. */
export function trendPaths(xy: ReadonlyArray<{ x: number; y: number }>): { line: string; area: string } {
  const line = xy.map((p, i) => `${i === 0 ? 'M' : 'L'}${p.x} ${p.y}`).join(' ');
  const first = xy[0];
  const last = xy[xy.length - 1];
  return { line, area: `${line} L${last.x} 420 L${first.x} 420 Z` };
}
