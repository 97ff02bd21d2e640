import { FakeStorage } from '../host/testing/fakeStorage';
import { createSyncedSessionStore, SYNCED_SESSIONS_KEY } from './syncedSessionStore';

describe('syncedSessionStore', () => {
  it('keeps the ids as a JSON list in the order they entered', () => {
    const storage = new FakeStorage();
    const store = createSyncedSessionStore(() => storage);
    store.save(new Set(['b', 'a', 'c']));
    expect(storage.getItem(SYNCED_SESSIONS_KEY)).toBe('["b","a","c"]');
    expect([...store.load()]).toEqual(['b', 'a', 'c']);
    expect(SYNCED_SESSIONS_KEY).toBe('cv-cloud-synced-sessions-v1');
  });

  it.each<[string, string | null]>([
    ['nothing stored', null],
    ['text that is not JSON', '["a",'],
    ['JSON that is no list', '{"a":1}'],
  ])('reads %s as empty', (_name, raw) => {
    const storage = new FakeStorage();
    if (raw !== null) storage.setItem(SYNCED_SESSIONS_KEY, raw);
    expect(createSyncedSessionStore(() => storage).load().size).toBe(0);
  });

  it('drops entries that are not texts', () => {
    const storage = new FakeStorage();
    storage.setItem(SYNCED_SESSIONS_KEY, '["a",1,null,"b"]');
    expect([...createSyncedSessionStore(() => storage).load()]).toEqual(['a', 'b']);
  });

  it('reads unreadable or missing storage as empty and fails to save without it', () => {
    const storage = new FakeStorage();
    storage.failReads = true;
    expect(createSyncedSessionStore(() => storage).load().size).toBe(0);
    const missing = createSyncedSessionStore(() => undefined);
    expect(missing.load().size).toBe(0);
    expect(() => missing.save(new Set(['a']))).toThrow();
  });

  it('fails to save when the storage is full', () => {
    const storage = new FakeStorage(10);
    expect(() => createSyncedSessionStore(() => storage).save(new Set(['session-1']))).toThrow();
  });
});
