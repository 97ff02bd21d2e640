// Grading, combo and beat-ball rules of the rhythm engine. Pure: no React, no DOM.

export type HitGrade = 'perfect' | 'early' | 'late' | 'far' | 'miss';

/** Audio output offset applied to scheduled sounds and tap times. */
export const AUDIO_OUTPUT_OFFSET_MS = 0;

export const EARLY_LATE_BOUND_MS = 80;
export const FAR_BOUND_MS = 150;

function levelRow(level: unknown): 1 | 2 | 3 {
  if (typeof level !== 'number' || Number.isNaN(level)) return 3;
  if (level <= 1) return 1;
  if (level === 2) return 2;
  return 3;
}

export function perfectWindowMs(level: unknown): number {
  return [0, 80, 50, 30][levelRow(level)];
}

export function correctThresholdMs(level: unknown): number {
  return [0, 150, 110, 80][levelRow(level)];
}

export function gradeTap(errorMs: number, perfectWindow: number): HitGrade {
  const abs = Math.abs(errorMs);
  if (abs <= perfectWindow) return 'perfect';
  if (abs <= EARLY_LATE_BOUND_MS) return errorMs < 0 ? 'early' : 'late';
  if (abs <= FAR_BOUND_MS) return 'far';
  return 'miss';
}

export function isHitGrade(grade: HitGrade): boolean {
  return grade !== 'miss';
}

export function countsForCombo(grade: HitGrade, perfectOnly = false): boolean {
  return perfectOnly ? grade === 'perfect' : grade !== 'miss';
}

export type ComboTier = 'rainbow' | 'red' | 'orange' | 'gold' | 'yellow' | 'plain';

export function comboTier(combo: number): ComboTier {
  if (combo >= 50) return 'rainbow';
  if (combo >= 30) return 'red';
  if (combo >= 20) return 'orange';
  if (combo >= 10) return 'gold';
  if (combo >= 5) return 'yellow';
  return 'plain';
}

/** Fractional part of a position, always in [0, 1). */
export function beatPhase(position: number): number {
  return ((position % 1) + 1) % 1;
}

/** 50 on every beat, just below 100 half a beat later, then 0 back to 50. */
export function beatBallPercent(position: number): number {
  return (50 + beatPhase(position) * 100) % 100;
}

/** Moves a sound's audio time by the output offset so it is heard on the beat. */
export function compensateAudioTime(seconds: number): number {
  return seconds - AUDIO_OUTPUT_OFFSET_MS / 1000;
}
