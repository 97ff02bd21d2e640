// A training day is a local calendar day; a week starts on Monday at 00:00
// local time. Dates that do not parse give undefined.

const WEEK_MS = 7 * 86_400_000;

function toDate(at: Date | string | number): Date | undefined {
  const date = at instanceof Date ? new Date(at.getTime()) : new Date(at);
  return Number.isNaN(date.getTime()) ? undefined : date;
}

/** 00:00 local time of the day the moment falls on. */
export function localDayStart(at: Date | string | number): Date | undefined {
  const date = toDate(at);
  return date && new Date(date.getFullYear(), date.getMonth(), date.getDate());
}

/** A text naming the local day, equal for every moment of that day. */
export function localDayKey(at: Date | string | number): string | undefined {
  const day = localDayStart(at);
  return day && `${day.getFullYear()}-${String(day.getMonth() + 1).padStart(2, '0')}-${String(day.getDate()).padStart(2, '0')}`;
}

export function isSameLocalDay(a: Date | string | number, b: Date | string | number): boolean {
  const dayA = localDayKey(a);
  return dayA !== undefined && dayA === localDayKey(b);
}

/** 00:00 local time on the Monday of the moment's week; a Sunday belongs to the week that began six days earlier. */
export function mondayWeekStart(at: Date | string | number): Date | undefined {
  const day = localDayStart(at);
  if (!day) return undefined;
  const sinceMonday = (day.getDay() + 6) % 7;
  // Stepping by calendar days, not by 24 hours, keeps a clock change from moving the week.
  return new Date(day.getFullYear(), day.getMonth(), day.getDate() - sinceMonday);
}

/** The start of the week before: exactly seven times 24 hours before the week's start. */
export function previousWeekStart(weekStart: Date): Date {
  return new Date(weekStart.getTime() - WEEK_MS);
}
