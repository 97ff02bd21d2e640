// Instants in local time for tests that count days as the views do.

/** The ISO text of local time `daysAgo` days before `now`, at the hour given. */
export function daysBefore(now: Date, daysAgo: number, hour = 10, minute = 0): string {
  const d = new Date(now);
  d.setDate(d.getDate() - daysAgo);
  d.setHours(hour, minute, 0, 0);
  return d.toISOString();
}
