import { invoke } from './invoke';

// A participant's records read from the end of the account's log, newest
// first, a page at a time: what a view shows without the whole history.

import type { LogSince, NewestFirstPage } from './hostShapes';

export type { LogSince, NewestFirstPage } from './hostShapes';

export interface NewestFirstQuery {
  participantId?: string;
  task?: string;
  /** Only the records of this id: one round looked up. */
  id?: string;
  /** A line's start: the log is read down to it, not further. */
  afterByte?: number;
  /** Only records with a level (a `rhythmLevel` number but 0). */
  levelRounds?: boolean;
}

/** What one call gathered, and where the next one goes on (null: the log's start was reached). */
export interface NewestRecords {
  sessions: Record<string, unknown>[];
  before: number | null;
}

/** One host answer as asked: `fields` cuts each record down to those, `withMeta` adds the account's meta file. */
export interface PageQuery extends NewestFirstQuery {
  beforeByte: number | null;
  limit: number;
  fields?: readonly string[];
  withMeta?: boolean;
}

export function readSessionPage(accountId: string, query: PageQuery): Promise<NewestFirstPage> {
  return invoke('read_training_sessions', { accountId, ...query });
}

/** Records per host answer; the host bounds it too. */
export const NEWEST_PAGE_RECORDS = 100;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * Up to `count` records the query names and `keep` accepts, newest first,
 * from byte `before` of the log (its end when absent) towards its start.
 */
export async function readNewestRecords(
  accountId: string,
  query: NewestFirstQuery,
  count: number,
  keep: (record: Record<string, unknown>) => boolean = () => true,
  before: number | null = null,
): Promise<NewestRecords> {
  const sessions: Record<string, unknown>[] = [];
  let cursor = before;
  do {
    const page = await invoke('read_training_sessions', {
      accountId,
      beforeByte: cursor,
      limit: Math.min(NEWEST_PAGE_RECORDS, Math.max(1, count - sessions.length)),
      ...query,
    });
    for (const record of page.sessions) if (isRecord(record) && keep(record)) sessions.push(record);
    cursor = page.nextBefore;
  } while (cursor !== null && sessions.length < count);
  return { sessions, before: cursor };
}

/** The bytes of the account's log that hold every record started at or after `since` (ms), from the host's summary. */
export function locateTrainingSince(accountId: string, since: number): Promise<LogSince> {
  return invoke('locate_training_since', { accountId, since });
}
