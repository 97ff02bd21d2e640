// Training days are local calendar days.

const dayMs = 86_400_000;

function localMidnight(iso: string): number | undefined {
  const at = new Date(iso);
  if (Number.isNaN(at.getTime())) return undefined;
  return new Date(at.getFullYear(), at.getMonth(), at.getDate()).getTime();
}

function dateKey(at: Date): string {
  return `${at.getFullYear()}-${at.getMonth() + 1}-${at.getDate()}`;
}

export function longestStreakDays(records: Array<{ startedAt: string }>): number {
  const days = [...new Set(records.map((r) => localMidnight(r.startedAt)).filter((d): d is number => d !== undefined))].sort(
    (a, b) => a - b,
  );
  let best = 0;
  let run = 0;
  days.forEach((day, i) => {
    // Rounding keeps 23- and 25-hour days at a clock change as one day.
    run = i > 0 && Math.round((day - days[i - 1]) / dayMs) === 1 ? run + 1 : 1;
    best = Math.max(best, run);
  });
  return best;
}

/** Consecutive training days that end today; 0 without a round today. */
export function currentStreakDays(records: Array<{ startedAt: string }>, now: Date = new Date()): number {
  const days = new Set(
    records
      .map((r) => new Date(r.startedAt))
      .filter((d) => !Number.isNaN(d.getTime()))
      .map(dateKey),
  );
  let count = 0;
  const cursor = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  while (days.has(dateKey(cursor))) {
    count += 1;
    cursor.setDate(cursor.getDate() - 1);
  }
  return count;
}
