// One account's share of an upload pass read through the host's newest-first
// pages: an index of the log (a few fields a record), then only the sessions
// to send, a batch at a time. Nothing here holds the history whole.
import type { NewestFirstPage, PageQuery } from '../host/trainingSessionPages';
import { NEWEST_PAGE_RECORDS } from '../host/trainingSessionPages';
import { withCacheOnlyEntries } from './cacheOnlyEntries';
import { isPlainObject, isTrainingData, normalizeTrainingData } from './trainingDataShape';
import type { SessionRecord, TrainingData } from './trainingTypes';
import { SESSION_INDEX_FIELDS, type AccountUnsent, type SessionIndex } from './unsentSessions';

export interface SessionPages {
  readPage(accountId: string, query: PageQuery): Promise<NewestFirstPage>;
}

/** Index records per host answer (the host's bound for cut-down records). */
export const INDEX_PAGE_RECORDS = 5000;

function isIndexed(value: unknown): value is SessionIndex {
  return isPlainObject(value);
}

/** The meta file (null: none) and, when `usable` takes it, every record's index fields, newest first. */
async function readIndex(
  pages: SessionPages,
  accountId: string,
  usable: (meta: unknown) => boolean,
): Promise<{ meta: unknown; index: SessionIndex[] } | undefined> {
  const query = { limit: INDEX_PAGE_RECORDS, fields: SESSION_INDEX_FIELDS };
  let page = await pages.readPage(accountId, { ...query, beforeByte: null, withMeta: true });
  const meta = page.meta ?? null;
  if (!usable(meta)) return undefined;
  const index: SessionIndex[] = [];
  for (;;) {
    index.push(...page.sessions.filter(isIndexed));
    if (page.nextBefore === null) return { meta, index };
    page = await pages.readPage(accountId, { ...query, beforeByte: page.nextBefore });
  }
}

/**
 * Reads one participant's sessions from the log's end, keeping only those
 * still to send; a batch asked for later that an earlier page passed is
 * kept aside until then.
 */
function participantReader(pages: SessionPages, accountId: string, participantId: string, pending: Set<unknown>) {
  const ahead = new Map<unknown, SessionRecord>();
  let before: number | null = null;
  let done = pending.size === 0;
  return async (ids: unknown[]): Promise<SessionRecord[]> => {
    try {
      while (!done && ids.some((id) => !ahead.has(id))) {
        const page = await pages.readPage(accountId, { beforeByte: before, limit: NEWEST_PAGE_RECORDS, participantId });
        const wanted = page.sessions.filter((s) => isPlainObject(s) && pending.has(s.id));
        for (const session of normalizeTrainingData({ sessions: wanted }, accountId).sessions) {
          if (pending.delete(session.id)) ahead.set(session.id, session);
        }
        before = page.nextBefore;
        done = before === null || pending.size === 0;
      }
    } catch (failure) {
      // What is not read now stays unsent and comes with a later pass.
      console.error(`上传时训练记录读取失败（账号 ${accountId}）：`, failure);
      done = true;
    }
    return ids.flatMap((id) => {
      const session = ahead.get(id);
      ahead.delete(id);
      return session ? [session] : [];
    });
  };
}

/**
 * A meta file read alone stands for the account's lists: an object the whole
 * read would take (not a single-user file, no list that is not a list).
 * Otherwise only the whole read can tell what the account holds.
 */
export function isUsableMeta(meta: unknown): meta is Record<string, unknown> {
  return isPlainObject(meta) && !('sessions' in meta) && isTrainingData(meta);
}

/**
 * The account as the whole read would give it to a pass (participants
 * normalised, quick-trial sessions left out, sessions only the recovery
 * cache holds put in), or undefined when only the whole read can tell: no
 * meta file (a new or a single-user account) or one it would refuse.
 */
export async function readPagedAccount(
  pages: SessionPages,
  accountId: string,
  cache: TrainingData,
  wanted: (session: SessionIndex) => boolean,
): Promise<AccountUnsent | undefined> {
  const read = await readIndex(pages, accountId, isUsableMeta);
  if (!read) return undefined;
  const normal = normalizeTrainingData({ ...(read.meta as object), sessions: read.index }, accountId);
  const stored = { participants: normal.participants, sessions: normal.sessions as unknown as SessionIndex[] };
  const restored = withCacheOnlyEntries(stored, cache);
  const fromCache = new Set<SessionIndex>(restored?.sessions ?? []);
  const all: SessionIndex[] = restored?.data.sessions ?? stored.sessions;
  const unsent = all.filter(wanted);
  const readers = new Map<string, (ids: unknown[]) => Promise<SessionRecord[]>>();
  const readerOf = (participantId: string) => {
    let reader = readers.get(participantId);
    if (!reader) {
      const mine = unsent.filter((s) => s.participantId === participantId && !fromCache.has(s));
      reader = participantReader(pages, accountId, participantId, new Set(mine.map((s) => s.id)));
      readers.set(participantId, reader);
    }
    return reader;
  };
  return {
    participants: restored?.data.participants ?? stored.participants,
    storedIds: all.map((s) => s.id),
    whole: true,
    unsent,
    read: async (participantId, entries) => {
      const cached = entries.filter((s) => fromCache.has(s)) as SessionRecord[];
      const logged = entries.filter((s) => !fromCache.has(s)).map((s) => s.id);
      return logged.length === 0 ? cached : [...cached, ...(await readerOf(participantId)(logged))];
    },
  };
}
