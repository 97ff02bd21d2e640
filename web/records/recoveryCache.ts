import { perRecord } from './recordMemo';
import { reportStorageIssue } from '../lib/storageIssues';
import { trainingDataMessages } from './trainingDataMessages';
import { compactJson, isPlainObject, isTrainingData, normalizeTrainingData, sortNewestFirst } from './trainingDataShape';
import { emptyTrainingData, type SessionRecord, type TrainingData } from './trainingTypes';

/** The part of browser storage the cache needs; writes may throw (quota). */
export type TextStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

export const recoveryCacheLimit = 400000;

// The text last written for each account and the data it holds: a save that
// finds it unchanged in storage adds to it without parsing it again.
const lastWritten = new Map<string, { text: string; data: TrainingData }>();

// Stored entries are never changed, so each one's text length is measured once.
const entryLength = perRecord((entry: object) => compactJson(entry).length);

/**
 * Measures entries for a later trim ahead of time (each once), e.g. a long
 * read's sessions while the read waits for its next piece.
 */
export function measureForCache(entries: readonly unknown[]): void {
  for (const entry of entries) if (isPlainObject(entry)) entryLength(entry);
}

export function recoveryCacheKey(accountId: string): string {
  return `velora-data-v1:${accountId}`;
}

export function recoveryCachePartialKey(accountId: string): string {
  return `velora-data-v1:${accountId}:partial`;
}

/**
 * The cached data of an account, and whether it could be read; the empty data
 * when there is none (readable) or it is unreadable (not).
 */
export function readRecoveryCacheEntry(accountId: string, storage: TextStorage): { data: TrainingData; readable: boolean } {
  let text: string | null;
  try {
    text = storage.getItem(recoveryCacheKey(accountId));
  } catch {
    return { data: emptyTrainingData(), readable: false };
  }
  if (!text) return { data: emptyTrainingData(), readable: true };
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = undefined;
  }
  if (!isTrainingData(parsed)) {
    reportStorageIssue(trainingDataMessages.cacheUnreadable);
    return { data: emptyTrainingData(), readable: false };
  }
  return { data: normalizeTrainingData(parsed, accountId), readable: true };
}

/** The cached data of an account; the empty data when there is none or it is unreadable. */
export function readRecoveryCache(accountId: string, storage: TextStorage): TrainingData {
  return readRecoveryCacheEntry(accountId, storage).data;
}

export function readRecoveryCachePartial(accountId: string, storage: TextStorage): boolean {
  try {
    return storage.getItem(recoveryCachePartialKey(accountId)) === '1';
  } catch {
    return false;
  }
}

type Timed = Record<string, unknown>;
type TrimmedList = 'sessions' | 'fullAssessments' | 'neckSessions';
const trimmedLists: TrimmedList[] = ['sessions', 'fullAssessments', 'neckSessions'];

/**
 * The data cut down to fit the limit: the small lists whole, then as many
 * sessions, full assessments and neck sessions as fit, newest first.
 */
export function trimForCache(data: TrainingData, limit = recoveryCacheLimit): { data: TrainingData; partial: boolean } {
  const trimmed: TrainingData = { ...data, sessions: [], fullAssessments: [], neckSessions: [] };
  const skeleton = compactJson(trimmed).length;
  // Each entry is measured once; the whole text's length follows from the
  // parts (entries, the commas between them), so nothing is serialised twice.
  const pool: Array<{ list: TrimmedList; entry: Timed; size: number; startedAt: unknown }> = [];
  let wholeLength = skeleton;
  for (const list of trimmedLists) {
    const entries = data[list] as Timed[];
    for (const entry of entries) {
      const size = entryLength(entry);
      pool.push({ list, entry, size, startedAt: entry.startedAt });
      wholeLength += size;
    }
    wholeLength += Math.max(0, entries.length - 1);
  }
  if (wholeLength <= limit) return { data, partial: false };
  let used = skeleton;
  const kept: Record<TrimmedList, Timed[]> = { sessions: [], fullAssessments: [], neckSessions: [] };
  for (const { list, entry, size } of sortNewestFirst(pool, 'startedAt')) {
    // Each kept entry costs its text plus the comma that separates it.
    const cost = size + 1;
    if (used + cost > limit) continue;
    used += cost;
    kept[list].push(entry);
  }
  return {
    data: {
      ...trimmed,
      sessions: sortNewestFirst(kept.sessions, 'startedAt') as TrainingData['sessions'],
      fullAssessments: sortNewestFirst(kept.fullAssessments, 'startedAt'),
      neckSessions: sortNewestFirst(kept.neckSessions, 'startedAt'),
    },
    partial: true,
  };
}

/**
 * Writes the cache (trimmed inside the desktop shell) and reports when storage
 * refuses. A refused write leaves the last copy as it was: it may hold
 * sessions that only reached the cache (the files refused them), and an older
 * copy costs nothing while the files are readable. `lacking`: the data is
 * known to lack stored sessions, so the copy is marked partial however small.
 */
export function writeRecoveryCache(data: TrainingData, accountId: string, storage: TextStorage, inShell: boolean, lacking = false): boolean {
  const { data: cached, partial } = inShell ? trimForCache(data) : { data, partial: false };
  lastWritten.delete(accountId);
  try {
    const text = compactJson(cached);
    storage.setItem(recoveryCacheKey(accountId), text);
    lastWritten.set(accountId, { text, data: cached });
    if (partial || lacking) storage.setItem(recoveryCachePartialKey(accountId), '1');
    else storage.removeItem(recoveryCachePartialKey(accountId));
    return true;
  } catch {
    reportStorageIssue(trainingDataMessages.cacheUnwritable);
    return false;
  }
}

/** The copy in storage, unparsed again when it is the one last written; undefined when there is none usable. */
function cachedCopy(accountId: string, storage: TextStorage): Partial<TrainingData> | undefined {
  let cached: unknown;
  try {
    const text = storage.getItem(recoveryCacheKey(accountId));
    const known = lastWritten.get(accountId);
    cached = known && text === known.text ? known.data : text ? JSON.parse(text) : undefined;
  } catch {
    cached = undefined;
  }
  return isTrainingData(cached) ? (cached as Partial<TrainingData>) : undefined;
}

/**
 * `data`'s small lists over the cached copy's long ones, `added` in front of
 * its sessions. A copy that lacked stored sessions still lacks them.
 */
function writeOverCopy(
  data: TrainingData,
  added: SessionRecord[],
  copy: Partial<TrainingData>,
  lacking: boolean,
  accountId: string,
  storage: TextStorage,
): boolean {
  const addedIds = new Set(added.map((s) => s.id));
  const next: TrainingData = {
    ...data,
    sessions: [...added, ...(copy.sessions ?? []).filter((s) => !addedIds.has(s.id))],
    fullAssessments: copy.fullAssessments ?? [],
    neckSessions: copy.neckSessions ?? [],
  };
  return writeRecoveryCache(next, accountId, storage, true, lacking || readRecoveryCachePartial(accountId, storage));
}

/**
 * The cache after new sessions were put in front of `data`'s sessions, made
 * from the cached copy rather than the whole data: the cost stays within the
 * cache's limit however many sessions the account holds. Without a usable
 * cached copy the whole data is cached.
 */
export function writeRecoveryCacheWithNewSessions(
  data: TrainingData,
  added: SessionRecord[],
  accountId: string,
  storage: TextStorage,
): boolean {
  const copy = cachedCopy(accountId, storage);
  if (!copy) return writeRecoveryCache(data, accountId, storage, true);
  return writeOverCopy(data, added, copy, false, accountId, storage);
}

/**
 * The cache after the meta file's lists changed or `added` sessions were
 * appended, written without the stored sessions: the cached copy keeps its
 * own, behind `added`, and the participants only it holds (owners of
 * sessions the files may lack). Without a usable copy the lists are cached
 * with `added` alone, marked partial, so a read from the cache says older
 * records are still in the files.
 */
export function writeRecoveryCacheWithLists(lists: TrainingData, accountId: string, storage: TextStorage, added: SessionRecord[] = []): boolean {
  const copy = cachedCopy(accountId, storage);
  if (!copy) {
    const base = { sessions: [], fullAssessments: lists.fullAssessments, neckSessions: lists.neckSessions };
    return writeOverCopy(lists, added, base, true, accountId, storage);
  }
  const known = new Set(lists.participants.map((p) => p.id));
  const onlyCached = (copy.participants ?? []).filter((p) => isPlainObject(p) && !known.has(p.id));
  return writeOverCopy({ ...lists, participants: [...lists.participants, ...onlyCached] }, added, copy, false, accountId, storage);
}
