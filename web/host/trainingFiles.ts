import type { StoredAccount } from './hostShapes';
import { invoke } from './invoke';
import { whenNoRound } from '../lib/roundActivity';

export type { SetAsideLines, StoredAccount } from './hostShapes';

// The host's per-account training files: an append-only session log and a
// small meta file (participants and the other lists). Every write is answered
// only once the host has read it back from the disk.

/** Sees each page's sessions of a paged read while the next page is on its way. */
export type PageSessions = (sessions: readonly unknown[]) => void;

/** The page's digest of a session (an object), made by its code of `version`. */
export interface SessionDigest {
  version: string;
  value: unknown;
}

export interface TrainingFiles {
  /** `logBytes` of the result: the length of the log the whole read covered. */
  readAccount(accountId: string, onPage?: PageSessions): Promise<StoredAccount>;
  /**
   * `digest` extends the digests beside the log when they are of its version
   * and covered the log up to this session. Resolves to the log's length
   * after the append, where the host tells it.
   */
  appendSession(accountId: string, session: unknown, digest?: SessionDigest): Promise<number | undefined>;
  writeMeta(accountId: string, meta: Record<string, unknown>): Promise<void>;
  /** Replaces the log (sessions newest first) and the meta file; `adoptLegacy` claims the single-user data. */
  replaceAccount(accountId: string, sessions: unknown[], meta: Record<string, unknown>, adoptLegacy?: boolean): Promise<void>;
}

// Each answer is handed over on the host's main thread, so a large log comes
// in pieces of about this size instead of one long stall; the lines cross as
// the log holds them, so a piece costs that thread a few ms, and fewer
// round trips make the whole read faster.
export const READ_PAGE_BYTES = 1 << 22;

async function readAccountInPages(accountId: string, onPage?: PageSessions): Promise<StoredAccount> {
  const pageAfter = (page: { nextByte?: number | null; nextLine?: number | null }) =>
    page.nextByte == null
      ? undefined
      : invoke('read_training_account', { accountId, pageBytes: READ_PAGE_BYTES, fromByte: page.nextByte, fromLine: page.nextLine });
  const first = await invoke('read_training_account', { accountId, pageBytes: READ_PAGE_BYTES });
  const { nextByte: _byte, nextLine: _line, ...account } = first;
  const pages = [first.sessions];
  let tornLineDropped = first.tornLineDropped;
  let setAside = first.setAside ?? null;
  let logBytes = first.logBytes;
  // The next page is asked for before this one is looked at, so the host reads it meanwhile.
  let coming = pageAfter(first);
  onPage?.(first.sessions);
  while (coming) {
    const page = await coming;
    // A long read gives way to a round: the next page waits while one is on screen.
    await whenNoRound();
    coming = pageAfter(page);
    onPage?.(page.sessions);
    pages.push(page.sessions);
    tornLineDropped ||= page.tornLineDropped;
    logBytes = page.logBytes;
    if (page.setAside) setAside = { file: page.setAside.file, lines: [...(setAside?.lines ?? []), ...page.setAside.lines] };
  }
  // Pages run oldest to newest, each newest first inside.
  return { ...account, sessions: pages.reverse().flat(), tornLineDropped, setAside, logBytes };
}

export const hostTrainingFiles: TrainingFiles = {
  readAccount: readAccountInPages,
  appendSession: async (accountId, session, digest) => {
    const answer = await invoke(
      'append_training_session',
      digest === undefined ? { accountId, session } : { accountId, session, digest: digest.value, digestVersion: digest.version },
    );
    return typeof answer?.logBytes === 'number' ? answer.logBytes : undefined;
  },
  writeMeta: async (accountId, meta) => {
    await invoke('write_training_meta', { accountId, meta });
  },
  replaceAccount: async (accountId, sessions, meta, adoptLegacy = false) => {
    await invoke('replace_training_account', { accountId, sessions, meta, adoptLegacy });
  },
};
