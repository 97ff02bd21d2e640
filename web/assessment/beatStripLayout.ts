// Geometry of the beat strip: one dot per target in trial order, early taps
// above the centre line, late ones below, misses as rings on the bottom line.
import type { RhythmTrial } from '../records/trainingTypes';
import { isExtra, isMiss } from './reportFormat';

export const STRIP_LIMIT_MS = 220;
export const STRIP_WINDOW_MS = 100;

export interface StripMark {
  kind: 'tap' | 'miss';
  x: number;
  y: number;
  /** Dot radius, or the ring radius of a miss. */
  r: number;
  errorMs: number;
}

export interface StripLayout {
  dotRadius: number;
  missStroke: number;
  windowTop: number;
  windowBottom: number;
  centreY: number;
  marks: StripMark[];
}

export function stripDotRadius(width: number): number {
  return Math.max(6, width / 200);
}

export function stripY(errorMs: number, height: number, radius: number): number {
  const clamped = Math.min(STRIP_LIMIT_MS, Math.max(-STRIP_LIMIT_MS, errorMs));
  return height / 2 + (clamped / STRIP_LIMIT_MS) * (height / 2 - radius - 4);
}

export function beatStripLayout(trials: readonly RhythmTrial[], width = 1000, height = 180): StripLayout {
  const r = stripDotRadius(width);
  const plotted = trials.filter((t) => !isExtra(t));
  const step = (width - 40) / Math.max(1, plotted.length - 1);
  return {
    dotRadius: r,
    missStroke: Math.max(2, r / 3),
    windowTop: stripY(-STRIP_WINDOW_MS, height, r),
    windowBottom: stripY(STRIP_WINDOW_MS, height, r),
    centreY: height / 2,
    marks: plotted.map((trial, i) => {
      const x = 26 + i * step;
      if (isMiss(trial)) return { kind: 'miss', x, y: height - r - 2, r: 0.7 * r, errorMs: 0 };
      const error = Number.isFinite(trial.timingErrorMs) ? trial.timingErrorMs : 0;
      return { kind: 'tap', x, y: stripY(error, height, r), r, errorMs: error };
    }),
  };
}
