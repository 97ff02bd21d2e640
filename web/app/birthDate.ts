// The three birth-date fields of the participant form. Pure; `now` is a parameter.

export const EARLIEST_BIRTH_YEAR = 1900;
const YEAR_MS = 365.25 * 86_400_000;

/** Digits only, cut to the field's length (4 for the year, 2 for month and day). */
export function dateFieldDigits(text: string, maxLength: number): string {
  return text.replace(/\D/g, '').slice(0, maxLength);
}

export type BirthDateResult = { valid: true; birthDate?: string } | { valid: false };

/** The birth date the fields name: none when all are empty; invalid unless a real past date from 1900 on. */
export function birthDateFromFields(year: string, month: string, day: string, now: Date = new Date()): BirthDateResult {
  if (year === '' && month === '' && day === '') return { valid: true };
  if (!/^\d{4}$/.test(year)) return { valid: false };
  const y = Number(year);
  const m = Number(month || '0');
  const d = Number(day || '0');
  if (!Number.isInteger(m) || !Number.isInteger(d)) return { valid: false };
  const date = new Date(y, m - 1, d);
  const real = date.getFullYear() === y && date.getMonth() === m - 1 && date.getDate() === d;
  if (!real || y < EARLIEST_BIRTH_YEAR || date.getTime() > now.getTime()) return { valid: false };
  return { valid: true, birthDate: `${year}-${String(m).padStart(2, '0')}-${String(d).padStart(2, '0')}` };
}

/** Whole years of 365.25 days between local midnight of the birth date and now. */
export function ageInYears(birthDate: string, now: Date = new Date()): number | undefined {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(birthDate);
  if (!match) return undefined;
  const born = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
  return Math.floor((now.getTime() - born.getTime()) / YEAR_MS);
}

/** Whether typing in the month field should move the focus on to the day. */
export function monthComplete(month: string): boolean {
  return month.length === 2 || Number(month) > 1;
}
