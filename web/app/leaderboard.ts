// The four weekly boards, computed on the device from the loaded records.
import { ageFromBirthDate } from '../records/participants';
import { scoreRhythmTrials } from '../records/sessionScoring';
import type { Participant, SessionRecord } from '../records/trainingTypes';
import { isAssessmentRecord } from '../records/assessmentRecords';
import { localDayKey, localDayStart, mondayWeekStart, previousWeekStart } from './calendar';
import { isBeatTask, levelOf, sessionAccuracy } from './levels';
import { compareNames } from './names';
import { isEndedEarly } from './roundEnd';

export type BoardId = 'age' | 'all' | 'progress' | 'streak';

export const boards: ReadonlyArray<{ id: BoardId; label: string }> = [
  { id: 'age', label: '同龄榜' },
  { id: 'all', label: '全国榜' },
  { id: 'progress', label: '进步榜' },
  { id: 'streak', label: '打卡榜' },
];

export interface AgeBand {
  id: string;
  label: string;
  min: number;
  max: number;
}

export const ageBands: readonly AgeBand[] = [
  { id: '4-6', label: '4–6 岁', min: 0, max: 6 },
  { id: '7-9', label: '7–9 岁', min: 7, max: 9 },
  { id: '10-12', label: '10–12 岁', min: 10, max: 12 },
  { id: '13-17', label: '13–17 岁', min: 13, max: 17 },
  { id: '18-39', label: '18–39 岁', min: 18, max: 39 },
  { id: '40-59', label: '40–59 岁', min: 40, max: 59 },
  { id: '60-69', label: '60–69 岁', min: 60, max: 69 },
  { id: '70+', label: '70 岁以上', min: 70, max: 200 },
];

export function ageBandOf(age: number | undefined): AgeBand | undefined {
  if (age === undefined) return undefined;
  return ageBands.find((band) => age >= band.min && age <= band.max);
}

export interface Entrant {
  id: string;
  name: string;
  age?: number;
}

export interface BoardEntry extends Entrant {
  value: number;
  /** Timing spread in ms of the round that gave the value (accuracy boards only). */
  tie?: number;
}

export interface BoardStanding {
  rank: number;
  me: BoardEntry;
  gap: number;
  goal: string;
}

export interface BoardOptions {
  game: string;
  level: number;
  /** Id of the chosen age band; the `age` board is empty without one. */
  band?: string;
  now?: Date;
}

const listedRows = 50;
const topPlaces = 20;

/** Non-archived participants with their age now. */
export function entrantsOf(participants: readonly Participant[], now: Date = new Date()): Entrant[] {
  return participants
    .filter((p) => p.archived !== true)
    .map((p) => {
      const age = ageFromBirthDate(p.birthDate, now);
      return age === undefined ? { id: p.id, name: p.name } : { id: p.id, name: p.name, age };
    });
}

/** 00:00 local time on the Monday of the current week. */
export function weekStart(now: Date = new Date()): Date {
  return mondayWeekStart(now) as Date;
}

export function weekLabel(now: Date = new Date()): string {
  const monday = weekStart(now);
  const sunday = new Date(monday.getFullYear(), monday.getMonth(), monday.getDate() + 6);
  const first = `${monday.getMonth() + 1}月${monday.getDate()}日`;
  return monday.getMonth() === sunday.getMonth()
    ? `${first}–${sunday.getDate()}日`
    : `${first}–${sunday.getMonth() + 1}月${sunday.getDate()}日`;
}

/**
 * Consecutive training days up to today, or up to yesterday while today has
 * no round yet, and the day without a round that ended the run (00:00 local).
 */
export function checkInStreak(records: ReadonlyArray<Pick<SessionRecord, 'startedAt'>>, now: Date = new Date()): { days: number; before: Date } {
  const days = new Set(records.map((r) => localDayKey(r.startedAt)).filter((k) => k !== undefined));
  const today = localDayStart(now) as Date;
  const cursor = new Date(today);
  if (!days.has(localDayKey(cursor) as string)) cursor.setDate(cursor.getDate() - 1);
  let count = 0;
  while (days.has(localDayKey(cursor) as string)) {
    count += 1;
    cursor.setDate(cursor.getDate() - 1);
  }
  return { days: count, before: cursor };
}

export function checkInStreakDays(records: ReadonlyArray<Pick<SessionRecord, 'startedAt'>>, now: Date = new Date()): number {
  return checkInStreak(records, now).days;
}

const startOf = (record: SessionRecord): number => new Date(record.startedAt).getTime();
const trialsOf = (record: SessionRecord) => (Array.isArray(record.trials) ? record.trials : []);

function bestOfWeek(records: SessionRecord[], game: string, level: number, from: number): { value: number; tie: number } | undefined {
  let best: { value: number; tie: number } | undefined;
  for (const record of records) {
    if (record.task !== game || record.rhythmLevel !== level || !(startOf(record) >= from)) continue;
    const metrics = scoreRhythmTrials(trialsOf(record));
    const spread = metrics.timingSdMs ?? 0;
    if (!best || metrics.accuracy > best.value || (metrics.accuracy === best.value && spread < best.tie)) {
      best = { value: metrics.accuracy, tie: spread };
    }
  }
  return best;
}

/** Key of a round's setting: the level of a level round, else tempo and start level. */
function settingKey(record: SessionRecord): string {
  const level = levelOf(record);
  if (level !== undefined) return `${record.task}|${level}`;
  return `${record.task}|free-${record.bpm ?? ''}-${record.startLevel ?? ''}`;
}

const mean = (values: number[]): number => values.reduce((s, v) => s + v, 0) / values.length;

function weeklyProgress(records: SessionRecord[], thisWeek: number, lastWeek: number): number | undefined {
  const lists = new Map<string, { now: number[]; before: number[] }>();
  for (const record of records) {
    const at = startOf(record);
    if (!isBeatTask(record.task) || isAssessmentRecord(record) || !(at >= lastWeek)) continue;
    const key = settingKey(record);
    const entry = lists.get(key) ?? { now: [], before: [] };
    (at >= thisWeek ? entry.now : entry.before).push(sessionAccuracy(record));
    lists.set(key, entry);
  }
  const differences = [...lists.values()]
    .filter((l) => l.now.length > 0 && l.before.length > 0)
    .map((l) => mean(l.now) - mean(l.before));
  return differences.length === 0 ? undefined : Math.round(mean(differences));
}

export function compareEntries(a: BoardEntry, b: BoardEntry): number {
  return b.value - a.value || (a.tie ?? 0) - (b.tie ?? 0) || compareNames(a.name, b.name);
}

/** The start of last week: the boards read no round older, but for the check-in streak. */
export function boardsSince(now: Date = new Date()): number {
  return previousWeekStart(weekStart(now)).getTime();
}

/** Each participant's rounds that count on a board, in the order given. */
export function boardRoundsByParticipant(records: readonly SessionRecord[]): Map<string, SessionRecord[]> {
  const byParticipant = new Map<string, SessionRecord[]>();
  for (const record of records) {
    // a round ended before its planned length takes no place on any board
    if (isEndedEarly(record)) continue;
    const list = byParticipant.get(record.participantId) ?? [];
    list.push(record);
    byParticipant.set(record.participantId, list);
  }
  return byParticipant;
}

export function computeBoard(
  board: BoardId,
  records: readonly SessionRecord[],
  entrants: readonly Entrant[],
  options: BoardOptions,
): BoardEntry[] {
  const now = options.now ?? new Date();
  const thisWeek = weekStart(now).getTime();
  const lastWeek = boardsSince(now);
  const band = ageBands.find((b) => b.id === options.band);
  const byParticipant = boardRoundsByParticipant(records);
  const entries: BoardEntry[] = [];
  for (const entrant of entrants) {
    const own = byParticipant.get(entrant.id) ?? [];
    if (board === 'age' && (!band || entrant.age === undefined || entrant.age < band.min || entrant.age > band.max)) continue;
    if (board === 'age' || board === 'all') {
      const best = bestOfWeek(own, options.game, options.level, thisWeek);
      if (best) entries.push({ ...entrant, value: best.value, tie: best.tie });
    } else if (board === 'progress') {
      const value = weeklyProgress(own, thisWeek, lastWeek);
      if (value !== undefined) entries.push({ ...entrant, value });
    } else {
      const value = checkInStreakDays(own, now);
      if (value > 0) entries.push({ ...entrant, value });
    }
  }
  return entries.sort(compareEntries);
}

export function boardStanding(entries: readonly BoardEntry[], id: string): BoardStanding | null {
  const p = entries.findIndex((e) => e.id === id);
  if (p < 0) return null;
  const me = entries[p];
  const target = p >= topPlaces ? entries[topPlaces - 1] : p >= 1 ? entries[p - 1] : undefined;
  const gap = target ? Math.max(1, target.value - me.value + (target.value === me.value ? 1 : 0)) : 0;
  const goal = p >= topPlaces ? `进前 ${topPlaces}` : p >= 1 ? `超过第 ${p} 名` : '';
  return { rank: p + 1, me, gap, goal };
}

export function boardValueText(board: BoardId, value: number): string {
  if (board === 'streak') return `${value} 天`;
  if (board === 'progress') return `${value > 0 ? '+' : ''}${value}%`;
  return `${value}%`;
}

/** Entries shown as list rows under the podium: ranks 4 to 50. */
export function listedEntries<T>(entries: readonly T[]): T[] {
  return entries.slice(3, listedRows);
}

export interface LeaderboardChoices {
  board: BoardId;
  game: string;
  level: number;
  band: string;
}

/** Choices when the view opens, from the selected participant's newest level round and age. */
export function initialChoices(
  sessions: readonly SessionRecord[],
  selected: Entrant | undefined,
): LeaderboardChoices {
  let newest: SessionRecord | undefined;
  for (const record of sessions) {
    if (!selected || record.participantId !== selected.id || levelOf(record) === undefined) continue;
    if (!newest || startOf(record) > startOf(newest)) newest = record;
  }
  return {
    board: 'age',
    game: newest?.task ?? 'rhythmContinue',
    level: newest ? (levelOf(newest) as number) : 1,
    band: ageBandOf(selected?.age)?.id ?? '7-9',
  };
}
