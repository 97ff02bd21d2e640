import type { StoredAccount, TrainingFiles } from '../host/trainingFiles';
import {
  readRecoveryCache,
  readRecoveryCacheEntry,
  readRecoveryCachePartial,
  measureForCache,
  writeRecoveryCache,
  writeRecoveryCacheWithLists,
  writeRecoveryCacheWithNewSessions,
  type TextStorage,
} from './recoveryCache';
import { inIdleSlices } from '../lib/idleSlices';
import { reportStorageIssue } from '../lib/storageIssues';
import { linesSetAsideMessage, trainingDataMessages as texts } from './trainingDataMessages';
import { withCacheOnlyEntries } from './cacheOnlyEntries';
import { isUsableMeta, readPagedAccount, type SessionPages } from './pagedAccount';
import { compactJson, isPlainObject, isTrainingData, normalizeTrainingData, sortNewestFirst } from './trainingDataShape';
import type { Participant, SessionRecord, TrainingData } from './trainingTypes';
import { mergeUnsent, unsentOfData, type AccountUnsent, type SessionIndex, type UnsentSessions } from './unsentSessions';

/**
 * What the caller keeps beside each log: a digest of every record, tagged
 * with the version of the code that made it. Only the caller knows what a
 * record's digest is; the store keeps the file in step with the log.
 */
export interface RecordDigests {
  version: string;
  of: (record: SessionRecord) => unknown;
}

/** The host's file of digests beside a log; it covers the log up to a length in bytes. */
export interface DigestFiles {
  /** The digests, oldest first, when the file is of this version and covers the whole log; else null. */
  read(accountId: string, version: string): Promise<unknown[] | null>;
  /** Replaces the file; false (nothing written) when the log is not `logBytes` long. */
  write(accountId: string, version: string, logBytes: number, digests: unknown[]): Promise<boolean>;
  /** As `read`, with the log's length they cover; with `from`, only those from the last one written for a log that long. */
  readFrom(accountId: string, version: string, from?: number): Promise<{ digests: unknown[]; to: number } | null>;
}

export interface TrainingDataStoreDeps {
  /** The host's per-account training files. */
  files: TrainingFiles;
  /** Browser storage, read lazily so a page without it still loads. */
  storage: () => TextStorage;
  /** True inside the desktop shell; outside it browser storage is the only place. */
  inShell: () => boolean;
  /** The host's newest-first pages of a log; without them an upload pass reads accounts whole. */
  pages?: SessionPages;
  /** The digests beside each log; without them nothing is kept there. */
  digestFiles?: DigestFiles;
  now?: () => Date;
}

export interface TrainingDataStore {
  loadTrainingData(accountId: string): Promise<TrainingData>;
  loadTrainingDataForAccounts(accountIds: string[]): Promise<TrainingData>;
  /**
   * What an upload pass sends: the accounts' sessions `wanted` takes, read a
   * batch at a time, and the ids of all stored sessions when every account
   * could be read whole (a recovery copy lacks older sessions still stored).
   * An account the store does not hold is read through the log's pages and
   * is not held afterwards.
   */
  loadUnsentSessions(accountIds: string[], wanted: (session: SessionIndex) => boolean): Promise<UnsentSessions>;
  /** The accounts whose data the store holds in memory. */
  heldAccounts(): string[];
  saveTrainingData(data: TrainingData, accountId: string): Promise<void>;
  /**
   * Stores a new participant in the account. In the shell, for an account
   * whose data is not held, only the meta file is read and rewritten; the
   * sessions stay unread.
   */
  addParticipant(participant: Participant, accountId: string): Promise<void>;
  /** `digests`: the record's digest goes beside it, when the digests cover the log. */
  appendSessionVerified(data: TrainingData, record: SessionRecord, accountId: string, digests?: RecordDigests): Promise<TrainingData>;
  /**
   * In the shell, for an account whose data is not held: appends the record
   * to the log, its sessions unread, and puts it in front of the recovery
   * copy's. False (nothing written) when only a whole read can tell what
   * the files hold; `appendSessionVerified` stores it then.
   */
  appendUnread(record: SessionRecord, accountId: string, digests?: RecordDigests): Promise<boolean>;
  /** The digests beside the account's log, oldest first; null when they do not cover it or cannot be read. */
  readDigests(accountId: string, version: string): Promise<unknown[] | null>;
  /** As `readDigests`, with the log's length they cover; with `from`, only those from the last one made for a log that long. */
  readDigestsFrom(accountId: string, version: string, from?: number): Promise<{ digests: unknown[]; to: number } | null>;
  /**
   * Brings the digests beside a held account's log up to date, in the
   * background: made from the held records in idle slices, and written when
   * the file does not cover the log already.
   */
  keepDigests(accountId: string, digests: RecordDigests): void;
}

/** How long after an append the recovery cache follows. */
const MIRROR_DELAY_MS = 500;

/** The lists kept in the meta file, in the order of `TrainingData`. */
const metaLists = ['participants', 'fullAssessments', 'fullAssessmentDrafts', 'neckProfiles', 'neckSessions'] as const;

/** A stored value that is missing or empty counts as absent. */
function isAbsent(value: unknown): boolean {
  return value === undefined || value === null || value === false || value === 0 || value === '';
}

class InvalidStoredValue extends Error {}

function hasSession(data: TrainingData, id: string): boolean {
  return data.sessions.some((s) => s.id === id);
}

/** The data with the record in front, unless it holds it already. */
function withRecord(data: TrainingData, record: SessionRecord): TrainingData {
  return hasSession(data, record.id) ? data : { ...data, sessions: [record, ...data.sessions] };
}

function listsOf(value: Record<string, unknown>): unknown[] {
  return metaLists.map((key) => value[key]);
}

function metaDiffers(a: Record<string, unknown>, b: Record<string, unknown>): boolean {
  return metaLists.some((key) => a[key] !== b[key]) && compactJson(listsOf(a)) !== compactJson(listsOf(b));
}

function merge(all: TrainingData[]): TrainingData {
  return {
    participants: all.flatMap((d) => d.participants),
    quickExperiences: [],
    sessions: sortNewestFirst(
      all.flatMap((d) => d.sessions),
      'startedAt',
    ),
    fullAssessments: sortNewestFirst(
      all.flatMap((d) => d.fullAssessments),
      'startedAt',
    ),
    fullAssessmentDrafts: sortNewestFirst(
      all.flatMap((d) => d.fullAssessmentDrafts),
      'updatedAt',
    ),
    neckProfiles: all.flatMap((d) => d.neckProfiles),
    neckSessions: sortNewestFirst(
      all.flatMap((d) => d.neckSessions),
      'startedAt',
    ),
  };
}

export function createTrainingDataStore(deps: TrainingDataStoreDeps): TrainingDataStore {
  const now = deps.now ?? (() => new Date());
  const files = deps.files;
  const blocked = new Set<string>();
  // Each account's data as its files hold it, from its last load or save.
  // This program is the only one writing them (one instance per data folder),
  // so later loads answer from here and a save sends only what changed.
  const held = new Map<string, TrainingData>();
  // The ids of each held account's sessions: an append checks for a repeat without walking them.
  const heldIds = new Map<string, Set<string>>();
  const hold = (accountId: string, data: TrainingData, ids = new Set(data.sessions.map((s) => s.id))) => {
    held.set(accountId, data);
    heldIds.set(accountId, ids);
  };
  const release = (accountId: string) => {
    held.delete(accountId);
    heldIds.delete(accountId);
  };
  // Each held log's length in bytes as the host last answered it: digests
  // written for the held records must cover exactly that much. Unknown while
  // a write is under way or after one the host did not measure.
  const logBytes = new Map<string, number>();
  const learnLogBytes = (accountId: string, bytes: number | undefined) => {
    if (bytes === undefined) logBytes.delete(accountId);
    else logBytes.set(accountId, bytes);
  };
  // A record the caller cannot digest leaves the digests behind the log (the
  // next whole read writes them anew); it never stops a save.
  const digestOf = (digests: RecordDigests, record: SessionRecord): unknown => {
    try {
      return digests.of(record);
    } catch {
      return undefined;
    }
  };
  /** Appends a session and learns the log's new length. */
  const appendAndMeasure = async (accountId: string, session: SessionRecord, digests?: RecordDigests) => {
    logBytes.delete(accountId);
    const value = digests && deps.digestFiles ? digestOf(digests, session) : undefined;
    const digest = digests && value !== undefined ? { version: digests.version, value } : undefined;
    learnLogBytes(accountId, await files.appendSession(accountId, session, digest));
  };

  // After an append the files hold the session, so the recovery cache's copy
  // is brought up to date a moment later, off the way to the result view.
  const pendingMirror = new Map<string, { added: SessionRecord[]; timer: ReturnType<typeof setTimeout> }>();
  const takePendingMirror = (accountId: string): SessionRecord[] => {
    const pending = pendingMirror.get(accountId);
    if (!pending) return [];
    clearTimeout(pending.timer);
    pendingMirror.delete(accountId);
    return pending.added;
  };
  const mirrorLater = (accountId: string, data: TrainingData, session: SessionRecord) => {
    const added = [session, ...takePendingMirror(accountId)];
    const timer = setTimeout(() => {
      pendingMirror.delete(accountId);
      writeRecoveryCacheWithNewSessions(data, added, accountId, deps.storage());
    }, MIRROR_DELAY_MS);
    pendingMirror.set(accountId, { added, timer });
  };
  /** The data cached whole; it holds whatever a pending mirror would add. */
  const cacheWhole = (data: TrainingData, accountId: string) => {
    takePendingMirror(accountId);
    writeRecoveryCache(data, accountId, deps.storage(), true);
  };
  const cacheAdding = (data: TrainingData, added: SessionRecord[], accountId: string) =>
    writeRecoveryCacheWithNewSessions(data, [...added, ...takePendingMirror(accountId)], accountId, deps.storage());
  // Reads and writes run one at a time, so only one load can adopt the legacy
  // data and an earlier save of an account can never land after a later one.
  let fileQueue: Promise<unknown> = Promise.resolve();
  const exclusive = <T>(work: () => Promise<T>): Promise<T> => {
    const run = fileQueue.then(work, work);
    fileQueue = run.catch(() => undefined);
    return run;
  };

  const metaOf = (data: TrainingData): Record<string, unknown> => ({
    participants: data.participants,
    fullAssessments: data.fullAssessments,
    fullAssessmentDrafts: data.fullAssessmentDrafts,
    neckProfiles: data.neckProfiles,
    neckSessions: data.neckSessions,
    lastSavedAt: now().toISOString(),
  });

  async function replaceAll(accountId: string, data: TrainingData, adoptLegacy = false): Promise<void> {
    logBytes.delete(accountId);
    await files.replaceAccount(accountId, data.sessions, metaOf(data), adoptLegacy);
  }

  /** The stored account as training data; writes back what normalising changed. */
  async function fromStored(stored: StoredAccount, accountId: string): Promise<TrainingData> {
    const meta = stored.meta ?? {};
    if (!isPlainObject(meta) || 'sessions' in meta) throw new InvalidStoredValue(accountId);
    const value: Record<string, unknown> = { ...meta, sessions: stored.sessions };
    if (!isTrainingData(value)) throw new InvalidStoredValue(accountId);
    const data = normalizeTrainingData(value, accountId);
    if (data.sessions.length !== stored.sessions.length) await replaceAll(accountId, data);
    else if (stored.meta === null || compactJson(listsOf(data as unknown as Record<string, unknown>)) !== compactJson(listsOf(meta))) {
      if (stored.meta !== null || data.participants.length > 0) await files.writeMeta(accountId, metaOf(data));
    }
    return data;
  }

  async function loadFromFiles(accountId: string, cache: TrainingData): Promise<TrainingData> {
    // The copy in browser storage is cut down from what this read returns: its sessions are measured on the way.
    const stored = await files.readAccount(accountId, measureForCache);
    if (stored.tornLineDropped) reportStorageIssue(texts.tornLineDropped);
    if (stored.setAside) reportStorageIssue(linesSetAsideMessage(stored.setAside));
    if (stored.legacyDamaged) reportStorageIssue(texts.legacyUnreadable);

    if (stored.exists) {
      learnLogBytes(accountId, stored.logBytes);
      const data = await fromStored(stored, accountId);
      blocked.delete(accountId);
      const restored = withCacheOnlyEntries(data, cache);
      if (!restored) {
        cacheWhole(data, accountId);
        return data;
      }
      try {
        // Oldest first, so the log keeps the order in which they were made.
        for (const session of [...restored.sessions].reverse()) await appendAndMeasure(accountId, session);
        if (restored.data.participants.length !== data.participants.length) await files.writeMeta(accountId, metaOf(restored.data));
      } catch {
        // Readable but not writable (a full disk): the cache keeps them for the next attempt.
        reportStorageIssue(texts.fileUnwritable);
        return (await files.readAccount(accountId).then((again) => fromStored(again, accountId)));
      }
      reportStorageIssue(texts.cacheSessionsRestored);
      cacheWhole(restored.data, accountId);
      return restored.data;
    }
    blocked.delete(accountId);
    logBytes.delete(accountId);

    if (!isAbsent(stored.legacy) && isTrainingData(stored.legacy)) {
      const legacy = normalizeTrainingData(stored.legacy, accountId);
      const restored = withCacheOnlyEntries(legacy, cache);
      if (restored) reportStorageIssue(texts.cacheSessionsRestored);
      const data = restored?.data ?? legacy;
      await replaceAll(accountId, data, true);
      cacheWhole(data, accountId);
      return data;
    }
    if (!isAbsent(stored.legacy)) reportStorageIssue(texts.legacyUnreadable);
    // The cache's copy seeds the files of an account that has none.
    if (cache.participants.length > 0 || cache.sessions.length > 0) await replaceAll(accountId, cache);
    return cache;
  }

  /** The account read whole from its files, or the recovery cache when they cannot be read (not whole then). */
  async function loadStored(accountId: string): Promise<{ data: TrainingData; whole: boolean }> {
    const storage = deps.storage();
    const cache = readRecoveryCache(accountId, storage);
    try {
      return { data: await loadFromFiles(accountId, cache), whole: true };
    } catch (failure) {
      // The host's own words (which file, which line) for whoever reads the log.
      console.error(`训练数据读取失败（账号 ${accountId}）：`, failure);
      blocked.add(accountId);
      reportStorageIssue(
        readRecoveryCachePartial(accountId, storage) ? texts.fileUnreadablePartialCache : texts.fileUnreadableWholeCache,
      );
      return { data: cache, whole: false };
    }
  }

  async function loadHeld(accountId: string): Promise<TrainingData> {
    const known = held.get(accountId);
    if (known) return known;
    const { data, whole } = await loadStored(accountId);
    if (whole) hold(accountId, data);
    return data;
  }

  /** The account's data, and whether it is all the account stores (not a fallback to the recovery cache). */
  async function loadWithWholeness(accountId: string): Promise<{ data: TrainingData; whole: boolean }> {
    if (!deps.inShell()) {
      const { data, readable } = readRecoveryCacheEntry(accountId, deps.storage());
      return { data, whole: readable };
    }
    return exclusive(async () => {
      const data = await loadHeld(accountId);
      return { data, whole: !blocked.has(accountId) };
    });
  }

  async function loadTrainingData(accountId: string): Promise<TrainingData> {
    return (await loadWithWholeness(accountId)).data;
  }

  async function loadTrainingDataForAccounts(accountIds: string[]): Promise<TrainingData> {
    return merge(await Promise.all(accountIds.map((id) => loadTrainingData(id))));
  }

  async function unsentOf(accountId: string, wanted: (session: SessionIndex) => boolean): Promise<AccountUnsent> {
    const pages = deps.pages;
    // Held data answers at once; a blocked account is retried whole, as a view would.
    if (!pages || !deps.inShell() || held.has(accountId) || blocked.has(accountId)) {
      const { data, whole } = await loadWithWholeness(accountId);
      return unsentOfData(data, whole, wanted);
    }
    try {
      const paged = await readPagedAccount(pages, accountId, readRecoveryCache(accountId, deps.storage()), wanted);
      if (paged) return paged;
    } catch {
      // The whole read below tells what is wrong.
    }
    // For this pass only: the next view reads the account again.
    const { data, whole } = await exclusive(async () => {
      const known = held.get(accountId);
      return known ? { data: known, whole: true } : loadStored(accountId);
    });
    return unsentOfData(data, whole, wanted);
  }

  async function loadUnsentSessions(accountIds: string[], wanted: (session: SessionIndex) => boolean): Promise<UnsentSessions> {
    return mergeUnsent(await Promise.all(accountIds.map((id) => unsentOf(id, wanted))));
  }

  async function saveTrainingData(input: TrainingData, accountId: string): Promise<void> {
    if (!deps.inShell()) {
      const data = normalizeTrainingData(input, accountId);
      if (!writeRecoveryCache(data, accountId, deps.storage(), false)) throw new Error(texts.browserSaveError);
      return;
    }
    return exclusive(() => saveHeld(input, accountId));
  }

  /** A write to the files after the recovery cache took the change; a refusal is reported as the cache stands. */
  async function writeBehindCache(cached: boolean, write: () => Promise<void>): Promise<void> {
    try {
      await write();
    } catch {
      reportStorageIssue(cached ? texts.fileUnwritable : texts.fileAndCacheUnwritable);
      throw new Error(texts.fileUnwritableError);
    }
  }

  /** Writes what the data adds to the account's files; runs inside `exclusive`. */
  async function saveHeld(input: TrainingData, accountId: string): Promise<void> {
    const data = normalizeTrainingData(input, accountId);
    if (!blocked.has(accountId)) await loadHeld(accountId);
    const previous = held.get(accountId);
    const ids = heldIds.get(accountId);
    if (blocked.has(accountId) || !previous || !ids) {
      reportStorageIssue(texts.saveWhileBlocked);
      throw new Error(texts.saveWhileBlockedError);
    }
    // The log is append-only and nothing deletes a session: a save adds the
    // sessions the files lack, so one made from older data loses none.
    const added = data.sessions.filter((s) => !ids.has(s.id));
    const next = data.sessions.length === previous.sessions.length + added.length ? data : { ...data, sessions: [...added, ...previous.sessions] };
    const metaChanged = metaDiffers(previous as unknown as Record<string, unknown>, next as unknown as Record<string, unknown>);
    // A refused cache write has been reported; the files are the copy that counts.
    const cached = cacheAdding(next, added, accountId);
    release(accountId); // until the files surely hold `next`
    await writeBehindCache(cached, async () => {
      // Oldest first, so the log keeps the order in which they were made.
      for (const session of [...added].reverse()) await appendAndMeasure(accountId, session);
      if (metaChanged) await files.writeMeta(accountId, metaOf(next));
    });
    hold(accountId, next);
  }

  /**
   * The meta file and the log's newest record id, read alone; undefined when
   * the whole read has to decide what is stored: the data is held or
   * blocked, or the meta file is missing or not one the whole read would take.
   */
  async function asItStands(accountId: string): Promise<{ meta: Record<string, unknown>; newestId: unknown } | undefined> {
    const pages = deps.pages;
    if (!pages || held.has(accountId) || blocked.has(accountId)) return undefined;
    try {
      const { meta, sessions } = await pages.readPage(accountId, { beforeByte: null, limit: 1, fields: ['id'], withMeta: true });
      return isUsableMeta(meta) ? { meta, newestId: (sessions[0] as { id?: unknown } | undefined)?.id } : undefined;
    } catch {
      return undefined; // the whole read tells what is wrong
    }
  }

  /**
   * Appends the record to the log without reading the account's sessions;
   * false (nothing written) where `asItStands` leaves it to the whole
   * read. The host answers only once the line is read back from the disk.
   * Runs inside `exclusive`.
   */
  async function appendToLog(record: SessionRecord, accountId: string, digests?: RecordDigests): Promise<boolean> {
    const standing = await asItStands(accountId);
    if (!standing) return false;
    const { meta, newestId } = standing;
    const [session] = normalizeTrainingData({ sessions: [record] }, accountId).sessions;
    if (!session) return false;
    // Saved again after an append the host reported failed though the line reached the disk.
    if (newestId === session.id) return true;
    // A refused cache write has been reported; the files are the copy that counts.
    const cached = writeRecoveryCacheWithLists(normalizeTrainingData(meta, accountId), accountId, deps.storage(), [session]);
    await writeBehindCache(cached, () => appendAndMeasure(accountId, session, digests));
    return true;
  }

  /**
   * Writes the participant into the meta file as it stands, the other lists
   * and unknown fields as they are; false (nothing written) when the whole
   * read has to decide: the data is held or blocked, or the meta file is
   * missing or not one the whole read would take. Runs inside `exclusive`.
   */
  async function addToMeta(participant: Participant, accountId: string): Promise<boolean> {
    const meta = (await asItStands(accountId))?.meta;
    if (!meta) return false;
    // Completed as the whole read completes them, so it finds nothing to write back.
    const lists = normalizeTrainingData({ ...meta, participants: [...((meta.participants as unknown[] | undefined) ?? []), participant] }, accountId);
    const empty = Object.fromEntries(metaLists.map((key) => [key, []]));
    const next = { ...empty, ...meta, participants: lists.participants, lastSavedAt: now().toISOString() };
    // A refused cache write has been reported; the files are the copy that counts.
    const cached = writeRecoveryCacheWithLists(lists, accountId, deps.storage());
    await writeBehindCache(cached, () => files.writeMeta(accountId, next));
    return true;
  }

  async function addParticipant(participant: Participant, accountId: string): Promise<void> {
    if (deps.inShell() && (await exclusive(() => addToMeta(participant, accountId)))) return;
    const data = await loadTrainingData(accountId);
    await saveTrainingData({ ...data, participants: [...data.participants, participant] }, accountId);
  }

  /**
   * Appends one record to the account's held data and files. Only when the
   * caller's data is what the files hold (nothing else can differ); else the
   * whole data is saved. Nothing here walks a long history.
   */
  async function appendToHeld(data: TrainingData, record: SessionRecord, accountId: string, digests?: RecordDigests): Promise<void> {
    return exclusive(async () => {
      const previous = held.get(accountId);
      const ids = heldIds.get(accountId);
      if (previous !== data || !ids || blocked.has(accountId)) return saveHeld(withRecord(data, record), accountId);
      if (ids.has(record.id)) return;
      const [session] = normalizeTrainingData({ sessions: [record] }, accountId).sessions;
      if (!session) return;
      const next = { ...previous, sessions: [session, ...previous.sessions] };
      release(accountId); // until the files surely hold `next`
      try {
        await appendAndMeasure(accountId, session, digests);
      } catch {
        const cached = cacheAdding(next, [session], accountId); // kept for the next attempt
        reportStorageIssue(cached ? texts.fileUnwritable : texts.fileAndCacheUnwritable);
        throw new Error(texts.fileUnwritableError);
      }
      ids.add(session.id);
      hold(accountId, next, ids);
      mirrorLater(accountId, next, session);
    });
  }

  async function appendUnread(record: SessionRecord, accountId: string, digests?: RecordDigests): Promise<boolean> {
    return deps.inShell() && exclusive(() => appendToLog(record, accountId, digests));
  }

  async function readDigests(accountId: string, version: string): Promise<unknown[] | null> {
    const digestFiles = deps.digestFiles;
    if (!digestFiles || !deps.inShell()) return null;
    return exclusive(() => digestFiles.read(accountId, version)).catch(() => null);
  }

  async function readDigestsFrom(accountId: string, version: string, from?: number): Promise<{ digests: unknown[]; to: number } | null> {
    const digestFiles = deps.digestFiles;
    if (!digestFiles || !deps.inShell()) return null;
    return exclusive(() => digestFiles.readFrom(accountId, version, from)).catch(() => null);
  }

  // One background run per account: a later whole read starts it afresh.
  const keeping = new Map<string, () => void>();
  function keepDigests(accountId: string, digests: RecordDigests): void {
    const digestFiles = deps.digestFiles;
    const data = held.get(accountId);
    if (!digestFiles || !deps.inShell() || !data) return;
    keeping.get(accountId)?.();
    let stopped = false;
    let stopSlices: (() => void) | undefined;
    keeping.set(accountId, () => {
      stopped = true;
      stopSlices?.();
    });
    const write = () =>
      exclusive(async () => {
        // Whatever the files hold by then: rounds saved meanwhile are held too.
        const now = held.get(accountId);
        const bytes = logBytes.get(accountId);
        if (stopped || !now || bytes === undefined) return;
        const list = [...now.sessions].reverse().map((r) => digestOf(digests, r));
        if (list.every((d) => d !== undefined)) await digestFiles.write(accountId, digests.version, bytes, list);
      });
    void readDigests(accountId, digests.version).then((current) => {
      if (current || stopped) return;
      // A long history's digests take a second or more: made between the page's other work.
      const sessions = data.sessions;
      stopSlices = inIdleSlices(sessions.length, (i) => digestOf(digests, sessions[i]), () => void write().catch(() => undefined));
    });
  }

  async function appendSessionVerified(data: TrainingData, record: SessionRecord, accountId: string, digests?: RecordDigests): Promise<TrainingData> {
    const inShell = deps.inShell();
    // In the shell the files decide what is stored (the caller's data may be
    // the recovery cache): the save appends the record only when they lack it.
    if (inShell) await appendToHeld(data, record, accountId, digests);
    else if (!hasSession(data, record.id)) await saveTrainingData(withRecord(data, record), accountId);
    const reloaded = await loadTrainingData(accountId);
    // The host answered each append only after reading it back from the disk.
    const proven = inShell ? heldIds.get(accountId)?.has(record.id) : hasSession(reloaded, record.id);
    if (!proven) {
      reportStorageIssue(texts.verifyFailed);
      throw new Error(texts.verifyFailedError);
    }
    return reloaded;
  }

  return {
    loadTrainingData,
    loadTrainingDataForAccounts,
    loadUnsentSessions,
    heldAccounts: () => [...held.keys()],
    saveTrainingData,
    addParticipant,
    appendSessionVerified,
    appendUnread,
    readDigests,
    readDigestsFrom,
    keepDigests,
  };
}
