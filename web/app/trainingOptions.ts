// Fixed texts and limits of the training settings.

export const MIN_TEMPO = 40;
export const MAX_TEMPO = 120;

/** Tempo kept within 40..120 BPM, whole beats. */
export function clampTempo(bpm: number): number {
  if (!Number.isFinite(bpm)) return MIN_TEMPO;
  return Math.min(MAX_TEMPO, Math.max(MIN_TEMPO, Math.round(bpm)));
}
