// Ids of the sessions the record service has accepted from this device, one
// list for all local accounts, only ever added to.
import { browserStorage } from '../host/browserStorage';

export const SYNCED_SESSIONS_KEY = 'cv-cloud-synced-sessions-v1';

export interface SyncedSessionStore {
  /** The stored ids; empty when nothing readable is stored. */
  load(): Set<string>;
  /** Replaces the stored list with the set, in insertion order; throws when it cannot be written. */
  save(ids: Set<string>): void;
}

export function createSyncedSessionStore(storage: () => Storage | undefined): SyncedSessionStore {
  return {
    load() {
      try {
        const raw = storage()?.getItem(SYNCED_SESSIONS_KEY);
        if (raw === null || raw === undefined) return new Set();
        const parsed: unknown = JSON.parse(raw);
        if (!Array.isArray(parsed)) return new Set();
        return new Set(parsed.filter((id): id is string => typeof id === 'string'));
      } catch {
        return new Set();
      }
    },
    save(ids) {
      const target = storage();
      if (!target) throw new Error('browser storage is unavailable');
      target.setItem(SYNCED_SESSIONS_KEY, JSON.stringify([...ids]));
    },
  };
}

export const syncedSessionStore: SyncedSessionStore = createSyncedSessionStore(browserStorage);
