// Lead-in helpers shared by the engine and the games that keep their own clock.

export const leadInGain = 0.7;

/** 3, 2, 1 during the lead-in beats before the first beat, else 0. */
export function leadInCountdown(position: number, beats = 3): number {
  if (!Number.isFinite(position) || position < -beats || position >= 0) return 0;
  return Math.ceil(-position);
}

/** Taps before half a beat ahead of the first beat are ignored. */
export function isInLeadIn(position: number): boolean {
  return position < -0.5;
}

export function leadInTimes(firstBeat: number, beatSeconds: number, count = 3): number[] {
  const times: number[] = [];
  for (let i = count; i >= 1; i -= 1) times.push(firstBeat - i * beatSeconds);
  return times;
}
