// A training day is a local calendar day; a week starts on Monday at 00:00
// local time. Dates that do not parse give undefined (and count for no day).

import { perRecord } from '../records/recordMemo';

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

const dayMs = 86_400_000;

/**
 * 00:00 local time (ms) of the day a record was made; undefined when its time
 * does not parse. Worked out once per record while the time zone's offset stays.
 */
export const recordDayStart = perRecord(
  (record: { startedAt: string }) => localDayStart(record.startedAt)?.getTime(),
  zoneOffset,
);

/** What local days depend on besides the moment: the time zone's offset now. */
export function zoneOffset(): number {
  return new Date().getTimezoneOffset();
}

/** The local days (00:00 local time, in ms) on which the records were made. */
export function trainingDays(records: ReadonlyArray<{ startedAt: string }>): Set<number> {
  const days = new Set<number>();
  for (const r of records) {
    const day = recordDayStart(r);
    if (day !== undefined) days.add(day);
  }
  return days;
}

/** The longest run of consecutive days in the set. */
export function longestRunOfDays(days: Set<number>): number {
  const sorted = [...days].sort((a, b) => a - b);
  let best = 0;
  let run = 0;
  sorted.forEach((day, i) => {
    // Rounding keeps 23- and 25-hour days at a clock change as one day.
    run = i > 0 && Math.round((day - sorted[i - 1]) / dayMs) === 1 ? run + 1 : 1;
    best = Math.max(best, run);
  });
  return best;
}

/** Consecutive days of the set that end today; 0 when today is not in it. */
export function runOfDaysEndingToday(days: Set<number>, now: Date = new Date()): number {
  let count = 0;
  const cursor = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  while (days.has(cursor.getTime())) {
    count += 1;
    cursor.setDate(cursor.getDate() - 1);
  }
  return count;
}

export function longestStreakDays(records: Array<{ startedAt: string }>): number {
  return longestRunOfDays(trainingDays(records));
}

/** Consecutive training days that end today; 0 without a round today. */
export function currentStreakDays(records: Array<{ startedAt: string }>, now: Date = new Date()): number {
  return runOfDaysEndingToday(trainingDays(records), now);
}
