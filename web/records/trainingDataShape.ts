import { reportStorageIssue } from '../lib/storageIssues';
import { trainingDataMessages } from './trainingDataMessages';
import type { Participant, SessionRecord, TrainingData } from './trainingTypes';

type Entry = Record<string, unknown>;

const checkedLists = [
  'participants',
  'sessions',
  'fullAssessments',
  'fullAssessmentDrafts',
  'neckProfiles',
  'neckSessions',
] as const;

export function isPlainObject(value: unknown): value is Entry {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The validity test: an object whose lists, where present, are lists. Elements are not tested. */
export function isTrainingData(value: unknown): boolean {
  if (!isPlainObject(value)) return false;
  return checkedLists.every((key) => value[key] === undefined || Array.isArray(value[key]));
}

/** The list's object entries; counts what it had to leave out. */
function entriesOf(list: unknown, dropped: { count: number }): Entry[] {
  if (!Array.isArray(list)) return [];
  const kept = list.filter(isPlainObject);
  dropped.count += list.length - kept.length;
  return kept;
}

function legacyBirthDate(birthYear: unknown): string | undefined {
  if (typeof birthYear === 'number' && Number.isInteger(birthYear)) return `${birthYear}-01-01`;
  if (typeof birthYear === 'string' && /^\d{4}$/.test(birthYear)) return `${birthYear}-01-01`;
  return undefined;
}

function completeParticipant(p: Entry, accountId: string): Participant {
  const out: Entry = { ...p };
  const defaults: Array<[string, () => unknown]> = [
    ['accountId', () => accountId],
    ['birthDate', () => legacyBirthDate(p.birthYear)],
    ['gender', () => 'unspecified'],
    ['notes', () => ''],
    ['archived', () => false],
    ['updatedAt', () => p.createdAt],
  ];
  for (const [key, make] of defaults) {
    if (key in p) continue;
    const value = make();
    if (value !== undefined) out[key] = value;
  }
  return out as Participant;
}

/**
 * The value as this account's data: exactly the seven lists, participants
 * completed with defaults, quick-experience sessions gone. Entries that are
 * not objects would break every reader, so they are dropped and reported.
 */
export function normalizeTrainingData(value: unknown, accountId: string): TrainingData {
  const source: Entry = isPlainObject(value) ? value : {};
  const dropped = { count: 0 };
  const quickIds = new Set(
    (Array.isArray(source.quickExperiences) ? source.quickExperiences : [])
      .filter(isPlainObject)
      .map((q) => q.id),
  );
  const data: TrainingData = {
    participants: entriesOf(source.participants, dropped).map((p) => completeParticipant(p, accountId)),
    quickExperiences: [],
    sessions: entriesOf(source.sessions, dropped).filter(
      (s) => s.recordKind !== 'quickExperience' && !quickIds.has(s.participantId),
    ) as SessionRecord[],
    fullAssessments: entriesOf(source.fullAssessments, dropped),
    fullAssessmentDrafts: entriesOf(source.fullAssessmentDrafts, dropped),
    neckProfiles: entriesOf(source.neckProfiles, dropped),
    neckSessions: entriesOf(source.neckSessions, dropped),
  };
  if (dropped.count > 0) reportStorageIssue(trainingDataMessages.invalidEntriesDropped);
  return data;
}

const participantDefaults = ['accountId', 'gender', 'notes', 'archived', 'updatedAt'];
const fieldOrder = [
  'participants',
  'quickExperiences',
  'sessions',
  'fullAssessments',
  'fullAssessmentDrafts',
  'neckProfiles',
  'neckSessions',
];

/**
 * True when normalising would give the same compact JSON text: the seven
 * lists in order, nothing to drop and no participant default missing. Lets a
 * load skip serialising large data twice just to compare it.
 */
export function isNormalisedTrainingData(value: unknown): boolean {
  if (!isPlainObject(value)) return false;
  const keys = Object.keys(value);
  if (keys.length !== fieldOrder.length || keys.some((k, i) => k !== fieldOrder[i])) return false;
  if (!fieldOrder.every((k) => Array.isArray(value[k]))) return false;
  if ((value.quickExperiences as unknown[]).length > 0) return false;
  for (const k of checkedLists) if (!(value[k] as unknown[]).every(isPlainObject)) return false;
  const participants = value.participants as Entry[];
  if (!participants.every((p) => participantDefaults.every((d) => d in p) && ('birthDate' in p || legacyBirthDate(p.birthYear) === undefined))) {
    return false;
  }
  return (value.sessions as Entry[]).every((s) => s.recordKind !== 'quickExperience');
}

/** Compact JSON text; lengths and comparisons in the store are made on it. */
export function compactJson(value: unknown): string {
  return JSON.stringify(value);
}

/** Sorts entries newest first by a text time field; entries without it go last. Stable. */
export function sortNewestFirst<T>(entries: T[], field: 'startedAt' | 'updatedAt'): T[] {
  const timeOf = (e: T) => {
    const t = (e as Entry)[field];
    return typeof t === 'string' ? t : '';
  };
  // Lists are kept in this order, so after a save they usually are in it already (the sort is stable).
  let sorted = true;
  for (let i = 1; i < entries.length && sorted; i += 1) sorted = !(timeOf(entries[i - 1]) < timeOf(entries[i]));
  if (sorted) return [...entries];
  return [...entries].sort((a, b) => {
    const ta = timeOf(a);
    const tb = timeOf(b);
    return ta === tb ? 0 : ta < tb ? 1 : -1;
  });
}
