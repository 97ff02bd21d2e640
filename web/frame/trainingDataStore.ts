import type { HostStore, StoreOptions } from '../host/types';
import { readRecoveryCache, readRecoveryCachePartial, writeRecoveryCache, type TextStorage } from './recoveryCache';
import { reportStorageIssue } from './storageIssues';
import { trainingDataMessages as texts } from './trainingDataMessages';
import { compactJson, isNormalisedTrainingData, isTrainingData, normalizeTrainingData, sortNewestFirst } from './trainingDataShape';
import type { SessionRecord, TrainingData } from './trainingTypes';

export type StoreLoader = (path: string, options: StoreOptions) => Promise<HostStore>;

export interface TrainingDataStoreDeps {
  /** Opens a key-value store file of the desktop shell. */
  loadStore: StoreLoader;
  /** Browser storage, read lazily so a page without it still loads. */
  storage: () => TextStorage;
  /** True inside the desktop shell; outside it browser storage is the only place. */
  inShell: () => boolean;
  now?: () => Date;
}

export interface TrainingDataStore {
  loadTrainingData(accountId: string): Promise<TrainingData>;
  loadTrainingDataForAccounts(accountIds: string[]): Promise<TrainingData>;
  saveTrainingData(data: TrainingData, accountId: string): Promise<void>;
  appendSessionVerified(data: TrainingData, record: SessionRecord, accountId: string): Promise<TrainingData>;
}

export const trainingDataFile = 'corvina-data.json';

const keys = {
  primary: (id: string) => `primary:${id}`,
  backup: (id: string) => `backupPrevious:${id}`,
  lastSavedAt: (id: string) => `lastSavedAt:${id}`,
  legacyPrimary: 'primary',
  legacyBackup: 'backupPrevious',
  legacyOwner: 'legacyOwnerAccountId',
};

/** A stored value that is missing or empty counts as absent. */
function isAbsent(value: unknown): boolean {
  return value === undefined || value === null || value === false || value === 0 || value === '';
}

class InvalidStoredValue extends Error {}

function hasSession(data: TrainingData, id: string): boolean {
  return data.sessions.some((s) => s.id === id);
}

/** The file's data with the sessions only the cache still holds put back in. */
function withCacheOnlySessions(fileData: TrainingData, cache: TrainingData): TrainingData | undefined {
  const known = new Set(fileData.sessions.map((s) => s.id));
  const missing = cache.sessions.filter((s) => !known.has(s.id));
  if (missing.length === 0) return undefined;
  return { ...fileData, sessions: sortNewestFirst([...missing, ...fileData.sessions], 'startedAt') };
}

async function readBack(file: HostStore, accountId: string, fallback: TrainingData): Promise<TrainingData> {
  const stored = await file.get(keys.primary(accountId));
  return isTrainingData(stored) ? normalizeTrainingData(stored, accountId) : fallback;
}

export function createTrainingDataStore(deps: TrainingDataStoreDeps): TrainingDataStore {
  const now = deps.now ?? (() => new Date());
  const blocked = new Set<string>();
  // The data file is one shared object: its reads and writes run one at a
  // time, so only one load can adopt the legacy data and an earlier save of
  // an account can never land after a later one.
  let fileQueue: Promise<unknown> = Promise.resolve();
  const exclusive = <T>(work: () => Promise<T>): Promise<T> => {
    const run = fileQueue.then(work, work);
    fileQueue = run.catch(() => undefined);
    return run;
  };
  const openFile = () => deps.loadStore(trainingDataFile, { autoSave: true });

  async function loadFromFile(accountId: string, cache: TrainingData): Promise<TrainingData> {
    const file = await openFile();
    let changed = false;
    const stamp = () => file.set(keys.lastSavedAt(accountId), now().toISOString());

    // Reads a stored value, writing back its normalised form when that differs.
    // A broken value fails the load unless `recovery` names the issue to report
    // instead: a copy that nothing ever replaces must not lock accounts out.
    const check = async (key: string, recovery?: string): Promise<TrainingData | undefined> => {
      const stored = await file.get(key);
      if (isAbsent(stored)) return undefined;
      if (!isTrainingData(stored)) {
        if (recovery === undefined) throw new InvalidStoredValue(key);
        reportStorageIssue(recovery);
        return undefined;
      }
      if (isNormalisedTrainingData(stored)) return stored as TrainingData;
      const normalised = normalizeTrainingData(stored, accountId);
      if (compactJson(normalised) !== compactJson(stored)) {
        await file.set(key, normalised);
        changed = true;
      }
      return normalised;
    };

    const owner = await file.get<string>(keys.legacyOwner);
    const unadopted = isAbsent(owner);
    await check(keys.backup(accountId), texts.backupUnreadable);
    let legacy: TrainingData | undefined;
    if (unadopted || owner === accountId) {
      legacy = await check(keys.legacyPrimary, texts.legacyUnreadable);
      await check(keys.legacyBackup, texts.legacyUnreadable);
    }
    const primary = await check(keys.primary(accountId));
    blocked.delete(accountId);

    if (primary) {
      const restored = withCacheOnlySessions(primary, cache);
      if (restored) {
        await file.set(keys.backup(accountId), primary);
        await file.set(keys.primary(accountId), restored);
        changed = true;
        reportStorageIssue(texts.cacheSessionsRestored);
      }
      if (changed) {
        await stamp();
        await file.save();
      }
      // The cache keeps every session until the file surely has it; the caller
      // gets what the file holds, so a verified append never trusts the cache alone.
      writeRecoveryCache(restored ?? primary, accountId, deps.storage(), true);
      return restored ? readBack(file, accountId, primary) : primary;
    }
    if (unadopted && legacy) {
      const data = withCacheOnlySessions(legacy, cache) ?? legacy;
      if (data !== legacy) reportStorageIssue(texts.cacheSessionsRestored);
      await file.set(keys.legacyPrimary, legacy);
      await file.set(keys.primary(accountId), data);
      await file.set(keys.backup(accountId), legacy);
      await file.set(keys.legacyOwner, accountId);
      await stamp();
      await file.save();
      writeRecoveryCache(data, accountId, deps.storage(), true);
      return data;
    }
    if (cache.participants.length > 0 || cache.sessions.length > 0) {
      await file.set(keys.primary(accountId), cache);
      await file.set(keys.backup(accountId), cache);
      await stamp();
      await file.save();
    } else if (changed) {
      await file.save();
    }
    return cache;
  }

  async function loadTrainingData(accountId: string): Promise<TrainingData> {
    const storage = deps.storage();
    const cache = readRecoveryCache(accountId, storage);
    if (!deps.inShell()) return cache;
    return exclusive(async () => {
      try {
        return await loadFromFile(accountId, cache);
      } catch {
        blocked.add(accountId);
        reportStorageIssue(
          readRecoveryCachePartial(accountId, storage) ? texts.fileUnreadablePartialCache : texts.fileUnreadableWholeCache,
        );
        return cache;
      }
    });
  }

  async function loadTrainingDataForAccounts(accountIds: string[]): Promise<TrainingData> {
    const all = await Promise.all(accountIds.map((id) => loadTrainingData(id)));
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

  async function saveToFile(data: TrainingData, accountId: string): Promise<void> {
    try {
      const file = await openFile();
      const previous = await file.get(keys.primary(accountId));
      if (isTrainingData(previous)) await file.set(keys.backup(accountId), normalizeTrainingData(previous, accountId));
      await file.set(keys.primary(accountId), data);
      await file.set(keys.lastSavedAt(accountId), now().toISOString());
      await file.save();
    } catch {
      reportStorageIssue(texts.fileUnwritable);
      throw new Error(texts.fileUnwritableError);
    }
  }

  async function saveTrainingData(input: TrainingData, accountId: string): Promise<void> {
    const data = normalizeTrainingData(input, accountId);
    if (!deps.inShell()) {
      if (!writeRecoveryCache(data, accountId, deps.storage(), false)) throw new Error(texts.browserSaveError);
      return;
    }
    return exclusive(async () => {
      if (blocked.has(accountId)) {
        reportStorageIssue(texts.saveWhileBlocked);
        throw new Error(texts.saveWhileBlockedError);
      }
      // A refused cache write has been reported; the file is the copy that counts.
      writeRecoveryCache(data, accountId, deps.storage(), true);
      await saveToFile(data, accountId);
    });
  }

  async function appendSessionVerified(data: TrainingData, record: SessionRecord, accountId: string): Promise<TrainingData> {
    if (!hasSession(data, record.id)) {
      await saveTrainingData({ ...data, sessions: [record, ...data.sessions] }, accountId);
    }
    const reloaded = await loadTrainingData(accountId);
    if (!hasSession(reloaded, record.id)) {
      reportStorageIssue(texts.verifyFailed);
      throw new Error(texts.verifyFailedError);
    }
    return reloaded;
  }

  return { loadTrainingData, loadTrainingDataForAccounts, saveTrainingData, appendSessionVerified };
}

