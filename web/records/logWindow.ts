// The newest part of an account's log: every record that may have started at
// or after an instant, read back from the log's end through the host's
// summary, without the rest of the history. A record whose start does not
// parse is always in it; the host keeps it whenever it cannot be sure.
import { locateTrainingSince, readNewestRecords, type NewestFirstQuery } from '../host/trainingSessionPages';
import { readRecoveryCache, type TextStorage } from './recoveryCache';
import { normalizeTrainingData } from './trainingDataShape';
import type { SessionRecord } from './trainingTypes';

export interface LogWindow {
  /** Every record from `fromByte` on that the reader keeps, newest first in log order as the whole read gives them; normalised as it does. */
  sessions: SessionRecord[];
  /** Where in the log the window begins: 0 once it holds the whole log. */
  fromByte: number;
}

/** A record's start as the views compute it: NaN when it does not parse. */
export const startMs = (record: { startedAt?: unknown }): number => new Date(record.startedAt as string).getTime();

/** Which records a window holds: the host's filters, then those `keep` accepts. */
export interface WindowQuery extends Pick<NewestFirstQuery, 'participantId' | 'levelRounds'> {
  keep?: (record: SessionRecord) => boolean;
}

/**
 * The window of records since `since` (ms), or `previous` widened back to it
 * (only the bytes before it are read). Nothing while the host's summary
 * cannot say where they begin; the caller then reads the whole history.
 */
export async function widenLogWindow(
  accountId: string,
  since: number,
  { keep = () => true, ...filters }: WindowQuery,
  previous?: LogWindow,
): Promise<LogWindow | undefined> {
  const where = await locateTrainingSince(accountId, since);
  if (!where.current || where.fromByte === undefined || where.logBytes === undefined) return undefined;
  const end = previous?.fromByte ?? where.logBytes;
  const from = Math.min(where.fromByte, end);
  if (from >= end) return previous ?? { sessions: [], fromByte: from };
  // Those bytes' records that started before `since` stay too: a window widened later reads only before them.
  const read = await readNewestRecords(accountId, { ...filters, afterByte: from }, Infinity, () => true, end);
  const sessions = normalizeTrainingData({ sessions: read.sessions }, accountId).sessions.filter(keep);
  return { sessions: [...(previous?.sessions ?? []), ...sessions], fromByte: from };
}

/** The account's sessions kept in browser storage that a window holding what `keep` accepts would hold. */
export const cachedSessions = (accountId: string, storage: TextStorage, keep: (record: SessionRecord) => boolean) =>
  readRecoveryCache(accountId, storage).sessions.filter(keep);

/**
 * The earliest start among the account's sessions kept in browser storage
 * that `keep` accepts (Infinity without any): a window back to it holds every
 * one of them that the files hold.
 */
export function earliestCachedStart(accountId: string, storage: TextStorage, keep: (record: SessionRecord) => boolean = () => true): number {
  let earliest = Infinity;
  for (const session of cachedSessions(accountId, storage, keep)) {
    const at = startMs(session);
    if (at < earliest) earliest = at;
  }
  return earliest;
}

/**
 * True when browser storage keeps a session of the account that the window
 * lacks (among those `keep` accepts): one the files may lack, which the whole
 * read would put back.
 */
export function cacheHoldsMore(
  accountId: string,
  window: LogWindow,
  storage: TextStorage,
  keep: (record: SessionRecord) => boolean = () => true,
): boolean {
  const held = new Set(window.sessions.map((s) => s.id));
  return cachedSessions(accountId, storage, keep).some((s) => !held.has(s.id));
}
