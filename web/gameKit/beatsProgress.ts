// What the beats counter shows for a number of beats done out of a total.

export type BeatsProgress =
  | { openEnded: true; done: number }
  | { openEnded: false; total: number; counted: number; remaining: number };

export function beatsProgress(done: number, total: number | null | undefined): BeatsProgress {
  const whole = Math.max(0, Math.floor(Number.isFinite(done) ? done : 0));
  if (total === null || total === undefined || !Number.isFinite(total)) return { openEnded: true, done: whole };
  const rounded = Math.max(1, Math.round(total));
  const counted = Math.min(whole, rounded);
  return { openEnded: false, total: rounded, counted, remaining: rounded - counted };
}
