// Field rules of the training-record package: each either answers the
// normalised value or throws an Error whose message names the fault.

export function fail(message: string): never {
  throw new Error(message);
}

function isAbsent(value: unknown): boolean {
  return value === null || value === undefined;
}

function hasControlCharacter(text: string): boolean {
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code <= 0x08 || code === 0x0b || code === 0x0c || (code >= 0x0e && code <= 0x1f) || code === 0x7f) return true;
  }
  return false;
}

/** A trimmed text of 1 to `max` UTF-16 units (counted before trimming); null for an absent optional one. */
export function checkText(value: unknown, label: string, max = 160, optional = false): string | null {
  if (optional && isAbsent(value)) return null;
  if (typeof value !== 'string' || value.trim() === '' || value.length > max || hasControlCharacter(value)) {
    fail(`${label} 应为 1～${max} 字符的文字。`);
  }
  return value.trim();
}

export function checkRequiredText(value: unknown, label: string, max = 160): string {
  return checkText(value, label, max, false) as string;
}

const ISO_TIME = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,3}))?(?:Z|([+-])(\d{2}):(\d{2}))$/;

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function daysInMonth(year: number, month: number): number {
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  return month === 2 && leap ? 29 : MONTH_DAYS[month - 1];
}

/** The instant of an ISO time as checkIsoTime accepts it, in ms since the epoch; NaN when it is none. */
export function isoInstant(text: string): number {
  const m = ISO_TIME.exec(text);
  if (!m) return Number.NaN;
  const [year, month, day, hour, minute, second] = m.slice(1, 7).map(Number);
  const millis = m[7] === undefined ? 0 : Number(m[7].padEnd(3, '0'));
  const offsetHours = m[8] === undefined ? 0 : Number(m[9]);
  const offsetMinutes = m[8] === undefined ? 0 : Number(m[10]);
  const valid =
    month >= 1 &&
    month <= 12 &&
    day >= 1 &&
    day <= daysInMonth(year, month) &&
    hour <= 23 &&
    minute <= 59 &&
    second <= 59 &&
    offsetHours <= 23 &&
    offsetMinutes <= 59;
  if (!valid) return Number.NaN;
  const sign = m[8] === '-' ? -1 : 1;
  // Date.UTC reads years 0-99 as 1900-1999; setting the year afterwards keeps it.
  const local = new Date(Date.UTC(2000, month - 1, day, hour, minute, second, millis));
  local.setUTCFullYear(year, month - 1, day);
  return local.getTime() - sign * (offsetHours * 60 + offsetMinutes) * 60_000;
}

/** An ISO 8601 date and time with a zone, kept as written; null for an absent optional one. */
export function checkIsoTime(value: unknown, label: string, optional = false): string | null {
  if (optional && isAbsent(value)) return null;
  const text = checkRequiredText(value, label, 40);
  if (Number.isNaN(isoInstant(text))) fail(`${label} 必须是带时区的 ISO 时间。`);
  return text;
}

export type JsonObject = Record<string, unknown>;

export function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export function requireObject(value: unknown, label: string): JsonObject {
  if (!isObject(value)) fail(`${label} 必须是对象。`);
  return value;
}
