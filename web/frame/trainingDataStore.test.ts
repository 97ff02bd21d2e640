import { FakeHostStore } from '../host/testing/fakeHostStore';
import { FakeStorage } from '../host/testing/fakeStorage';
import { recoveryCacheKey, recoveryCachePartialKey } from './recoveryCache';
import { onStorageIssue } from './storageIssues';
import { trainingDataMessages as texts } from './trainingDataMessages';
import { createTrainingDataStore } from './trainingDataStore';
import { emptyTrainingData, type SessionRecord, type TrainingData } from './trainingTypes';

const fixedNow = new Date('2026-03-05T08:00:00.000Z');

function session(id: string, startedAt: string, extra: Partial<SessionRecord> = {}): SessionRecord {
  return {
    id,
    participantId: 'p1',
    task: 'rhythm',
    protocolVersion: 'rhythm-v2',
    bpm: 60,
    configuredDurationSeconds: 60,
    startedAt,
    endedAt: startedAt,
    durationSeconds: 60,
    trials: [],
    mode: 'practice',
    startLevel: 1,
    ...extra,
  };
}

const participant = {
  id: 'p1',
  accountId: 'a',
  name: '小明',
  gender: 'male',
  notes: '',
  archived: false,
  createdAt: '2026-01-01T00:00:00.000Z',
  updatedAt: '2026-01-01T00:00:00.000Z',
};

function dataWith(sessions: SessionRecord[], participants = [participant]): TrainingData {
  return { ...emptyTrainingData(), participants, sessions };
}

function setup(initial: Record<string, unknown> = {}, options: { inShell?: boolean; quota?: number } = {}) {
  const file = new FakeHostStore(initial);
  const storage = new FakeStorage(options.quota);
  const store = createTrainingDataStore({
    loadStore: file.open,
    storage: () => storage,
    inShell: () => options.inShell ?? true,
    now: () => fixedNow,
  });
  const issues: string[] = [];
  const stop = onStorageIssue((issue) => issues.push(issue.message));
  return { file, storage, store, issues, stop };
}

let cleanup: Array<() => void> = [];
function tracked<T extends { stop: () => void }>(s: T): T {
  cleanup.push(s.stop);
  return s;
}
afterEach(() => {
  cleanup.forEach((stop) => stop());
  cleanup = [];
});

describe('loading', () => {
  it('gives empty data and writes nothing for a new account on a new computer', async () => {
    const { store, file, storage } = tracked(setup());
    expect(await store.loadTrainingData('a')).toEqual(emptyTrainingData());
    expect(file.sets).toEqual([]);
    expect(file.saves).toBe(0);
    expect(storage.items.size).toBe(0);
  });

  it('completes stored participants and writes the normalised form back', async () => {
    const stored = {
      sessions: [session('s1', '2026-01-02T00:00:00.000Z'), session('q', '2026-01-03T00:00:00.000Z', { recordKind: 'quickExperience' })],
      participants: [{ id: 'p1', name: '小明', createdAt: '2026-01-01T00:00:00.000Z', birthYear: 2015 }],
      extra: 'dropped',
    };
    const { store, file, storage } = tracked(setup({ 'primary:a': stored }));
    const data = await store.loadTrainingData('a');
    expect(JSON.stringify(data.participants[0])).toBe(
      JSON.stringify({
        id: 'p1',
        name: '小明',
        createdAt: '2026-01-01T00:00:00.000Z',
        birthYear: 2015,
        accountId: 'a',
        birthDate: '2015-01-01',
        gender: 'unspecified',
        notes: '',
        archived: false,
        updatedAt: '2026-01-01T00:00:00.000Z',
      }),
    );
    expect(data.sessions.map((s) => s.id)).toEqual(['s1']);
    expect(Object.keys(file.value('primary:a') as object)).toEqual(Object.keys(emptyTrainingData()));
    expect(file.value('primary:a')).toEqual(data);
    expect(file.value('lastSavedAt:a')).toBe(fixedNow.toISOString());
    expect(file.saves).toBe(1);
    expect(JSON.parse(storage.getItem(recoveryCacheKey('a'))!)).toEqual(data);
  });

  it('does not save a file whose values are already normalised', async () => {
    const { store, file } = tracked(setup({ 'primary:a': dataWith([]) }));
    await store.loadTrainingData('a');
    expect(file.saves).toBe(0);
  });

  it('seeds the file from the recovery cache when the file has no data', async () => {
    const { store, file, storage } = tracked(setup());
    storage.setItem(recoveryCacheKey('a'), JSON.stringify(dataWith([])));
    const data = await store.loadTrainingData('a');
    expect(data.participants).toHaveLength(1);
    expect(file.value('primary:a')).toEqual(data);
    expect(file.value('backupPrevious:a')).toEqual(data);
    expect(file.value('lastSavedAt:a')).toBe(fixedNow.toISOString());
  });

  it('reports an unreadable cache and treats it as empty', async () => {
    const { store, storage, issues } = tracked(setup({}, { inShell: false }));
    storage.setItem(recoveryCacheKey('a'), '{"sessions": 5}');
    expect(await store.loadTrainingData('a')).toEqual(emptyTrainingData());
    expect(issues).toEqual([texts.cacheUnreadable]);
  });

  it('lets exactly one of two parallel loads adopt the legacy data', async () => {
    const legacy = dataWith([session('old', '2025-01-01T00:00:00.000Z')], [{ ...participant, accountId: undefined } as never]);
    const { store, file } = tracked(setup({ primary: legacy }));
    const [a, b] = await Promise.all([store.loadTrainingData('a'), store.loadTrainingData('b')]);
    expect(a.sessions.map((s) => s.id)).toEqual(['old']);
    expect(b).toEqual(emptyTrainingData());
    expect(file.value('legacyOwnerAccountId')).toBe('a');
    expect(file.value('primary:a')).toEqual(a);
    expect(file.value('backupPrevious:a')).toEqual(file.value('primary'));
    expect(file.value('primary:b')).toBeUndefined();
    // The second account never looked at the legacy keys once they were adopted.
    const gets = file.gets;
    expect(gets.slice(gets.lastIndexOf('legacyOwnerAccountId'))).not.toContain('primary');
  });

  it('merges several accounts by time, newest first', async () => {
    const { store } = tracked(
      setup({
        'primary:a': { ...dataWith([session('a1', '2026-01-01T00:00:00.000Z'), session('a0', '')]), fullAssessmentDrafts: [{ updatedAt: '1' }] },
        'primary:b': { ...dataWith([session('b1', '2026-02-01T00:00:00.000Z')], [{ ...participant, id: 'p2', accountId: 'b' }]), fullAssessmentDrafts: [{ updatedAt: '2' }] },
      }),
    );
    const merged = await store.loadTrainingDataForAccounts(['a', 'b']);
    expect(merged.sessions.map((s) => s.id)).toEqual(['b1', 'a1', 'a0']);
    expect(merged.participants.map((p) => p.id)).toEqual(['p1', 'p2']);
    expect(merged.fullAssessmentDrafts).toEqual([{ updatedAt: '2' }, { updatedAt: '1' }]);
  });
});

describe('blocking on an unreadable data file', () => {
  it.each([
    { partial: false, message: texts.fileUnreadableWholeCache },
    { partial: true, message: texts.fileUnreadablePartialCache },
  ])('shows the cache, reports and refuses saves (partial cache: $partial)', async ({ partial, message }) => {
    const { store, file, storage, issues } = tracked(setup({ 'primary:a': { sessions: 'broken' } }));
    const cached = dataWith([session('c1', '2026-01-01T00:00:00.000Z')]);
    storage.setItem(recoveryCacheKey('a'), JSON.stringify(cached));
    if (partial) storage.setItem(recoveryCachePartialKey('a'), '1');

    expect(await store.loadTrainingData('a')).toEqual(cached);
    expect(issues).toEqual([message]);

    const cacheBefore = storage.getItem(recoveryCacheKey('a'));
    await expect(store.saveTrainingData(dataWith([]), 'a')).rejects.toThrow(texts.saveWhileBlockedError);
    expect(issues.at(-1)).toBe(texts.saveWhileBlocked);
    expect(storage.getItem(recoveryCacheKey('a'))).toBe(cacheBefore);
    expect(file.value('primary:a')).toEqual({ sessions: 'broken' });

    // A later load that succeeds lifts the block.
    file.data.set('primary:a', dataWith([]));
    await store.loadTrainingData('a');
    await expect(store.saveTrainingData(dataWith([]), 'a')).resolves.toBeUndefined();
  });

  it('blocks when the file cannot be opened', async () => {
    const { store, file, issues } = tracked(setup());
    file.failOpen = true;
    await store.loadTrainingData('a');
    expect(issues).toEqual([texts.fileUnreadableWholeCache]);
    await expect(store.saveTrainingData(dataWith([]), 'a')).rejects.toThrow(texts.saveWhileBlockedError);
  });
});

describe('saving', () => {
  it('rotates the previous state into the backup', async () => {
    const { store, file } = tracked(setup());
    const s1 = dataWith([session('s1', '2026-01-01T00:00:00.000Z')]);
    const s2 = dataWith([session('s2', '2026-01-02T00:00:00.000Z'), ...s1.sessions]);
    await store.saveTrainingData(s1, 'a');
    await store.saveTrainingData(s2, 'a');
    expect(file.value('primary:a')).toEqual(s2);
    expect(file.value('backupPrevious:a')).toEqual(s1);
    expect(file.value('lastSavedAt:a')).toBe(fixedNow.toISOString());
  });

  it('drops quick-experience sessions when saving', async () => {
    const { store, file } = tracked(setup());
    await store.saveTrainingData(dataWith([session('q', '2026-01-01T00:00:00.000Z', { recordKind: 'quickExperience' })]), 'a');
    expect((file.value('primary:a') as TrainingData).sessions).toEqual([]);
  });

  it('fails with the file text when the file cannot be written, keeping the cache', async () => {
    const { store, file, storage, issues } = tracked(setup());
    file.failSave = true;
    await expect(store.saveTrainingData(dataWith([]), 'a')).rejects.toThrow(texts.fileUnwritableError);
    expect(issues).toEqual([texts.fileUnwritable]);
    expect(storage.getItem(recoveryCacheKey('a'))).not.toBeNull();
  });

  it('still writes the file when the cache is over quota inside the shell', async () => {
    const { store, file, storage, issues } = tracked(setup({}, { quota: 10 }));
    await store.saveTrainingData(dataWith([]), 'a');
    expect(issues).toEqual([texts.cacheUnwritable]);
    expect(file.value('primary:a')).toEqual(dataWith([]));
    expect(storage.items.size).toBe(0);
  });

  it('fails outside the shell when browser storage refuses the write', async () => {
    const { store, storage, issues } = tracked(setup({}, { inShell: false, quota: 50 }));
    storage.items.set(recoveryCachePartialKey('a'), '1');
    await expect(store.saveTrainingData(dataWith([]), 'a')).rejects.toThrow(texts.browserSaveError);
    expect(issues).toEqual([texts.cacheUnwritable]);
    // The browser copy is the only one here: a refused write leaves it as it was.
    expect([...storage.items.keys()]).toEqual([recoveryCachePartialKey('a')]);
  });

  it('keeps browser data whole outside the shell', async () => {
    const { store, storage } = tracked(setup({}, { inShell: false }));
    const data = dataWith([session('s1', '2026-01-01T00:00:00.000Z')]);
    await store.saveTrainingData(data, 'a');
    expect(await store.loadTrainingData('a')).toEqual(data);
    expect(storage.getItem(recoveryCachePartialKey('a'))).toBeNull();
  });

  it('serialises overlapping saves so the earlier one ends up in the backup', async () => {
    const { store, file } = tracked(setup({ 'primary:a': dataWith([]) }));
    // The first save's read is slow; run side by side, the second would read the same old state.
    file.getDelay.set('primary:a', 5);
    const s1 = dataWith([session('s1', '2026-01-01T00:00:00.000Z')]);
    const s2 = dataWith([session('s2', '2026-01-02T00:00:00.000Z'), ...s1.sessions]);
    await Promise.all([store.saveTrainingData(s1, 'a'), store.saveTrainingData(s2, 'a')]);
    expect(file.value('primary:a')).toEqual(s2);
    expect(file.value('backupPrevious:a')).toEqual(s1);
  });
});

describe('appendSessionVerified', () => {
  const record = session('new', '2026-03-05T07:59:00.000Z');

  it('puts the record in front and gives the reloaded data', async () => {
    const { store, file } = tracked(setup());
    const base = dataWith([session('s1', '2026-01-01T00:00:00.000Z')]);
    const reloaded = await store.appendSessionVerified(base, record, 'a');
    expect(reloaded.sessions.map((s) => s.id)).toEqual(['new', 's1']);
    expect((file.value('primary:a') as TrainingData).sessions[0].id).toBe('new');
  });

  it('writes nothing for a record that is already there', async () => {
    const { store, file } = tracked(setup({ 'primary:a': dataWith([record]) }));
    const saves = file.saves;
    const reloaded = await store.appendSessionVerified(dataWith([record]), record, 'a');
    expect(reloaded.sessions.map((s) => s.id)).toEqual(['new']);
    expect(file.saves).toBe(saves);
    expect(file.sets).toEqual([]);
  });

  it('fails verification when the write was silently lost', async () => {
    const { store, file, storage, issues } = tracked(setup({ 'primary:a': dataWith([]) }));
    file.dropWrites = true;
    await expect(store.appendSessionVerified(dataWith([]), record, 'a')).rejects.toThrow(texts.verifyFailedError);
    expect(issues).toContain(texts.verifyFailed);
    // The recovery cache still holds the record for the next attempt.
    expect(JSON.parse(storage.getItem(recoveryCacheKey('a'))!).sessions[0].id).toBe('new');
  });

  it('fails with the save text when the file refuses the write', async () => {
    const { store, file } = tracked(setup({ 'primary:a': dataWith([]) }));
    file.failSet = true;
    await expect(store.appendSessionVerified(dataWith([]), record, 'a')).rejects.toThrow(texts.fileUnwritableError);
  });
});

describe('recoveries that keep data reachable', () => {
  it('ignores a corrupt account backup, reports it and rotates it away on the next save', async () => {
    const { store, file, issues } = tracked(setup({ 'primary:a': dataWith([]), 'backupPrevious:a': { sessions: {} } }));
    expect(await store.loadTrainingData('a')).toEqual(dataWith([]));
    expect(issues).toEqual([texts.backupUnreadable]);
    await store.saveTrainingData(dataWith([record()]), 'a');
    expect(file.value('backupPrevious:a')).toEqual(dataWith([]));
    function record() {
      return session('s1', '2026-01-01T00:00:00.000Z');
    }
  });

  it('ignores invalid unadopted legacy data instead of blocking every account', async () => {
    const { store, file, issues } = tracked(setup({ primary: 'garbage', 'primary:b': dataWith([]) }));
    const [a, b] = await Promise.all([store.loadTrainingData('a'), store.loadTrainingData('b')]);
    expect(a).toEqual(emptyTrainingData());
    expect(b).toEqual(dataWith([]));
    expect(issues).toEqual([texts.legacyUnreadable, texts.legacyUnreadable]);
    expect(file.value('legacyOwnerAccountId')).toBeUndefined();
    await expect(store.saveTrainingData(dataWith([]), 'a')).resolves.toBeUndefined();
  });

  it('puts sessions that only reached the cache back into the file', async () => {
    const { store, file, issues } = tracked(setup({ 'primary:a': dataWith([session('s1', '2026-01-01T00:00:00.000Z')]) }));
    const base = await store.loadTrainingData('a');
    file.failSave = true;
    await expect(store.appendSessionVerified(base, session('lost', '2026-02-01T00:00:00.000Z'), 'a')).rejects.toThrow(
      texts.fileUnwritableError,
    );
    file.failSave = false;
    file.data.set('primary:a', dataWith([session('s1', '2026-01-01T00:00:00.000Z')]));

    const data = await store.loadTrainingData('a');
    expect(data.sessions.map((s) => s.id)).toEqual(['lost', 's1']);
    expect((file.value('primary:a') as TrainingData).sessions.map((s) => s.id)).toEqual(['lost', 's1']);
    expect(issues).toContain(texts.cacheSessionsRestored);
  });

  it('drops null and non-object list entries, reports them and writes the clean form back', async () => {
    const stored = { participants: [null, participant, 3], sessions: [null, session('s1', '2026-01-01T00:00:00.000Z'), 'x'], neckSessions: [null] };
    const { store, file, issues } = tracked(setup({ 'primary:a': stored }));
    const data = await store.loadTrainingData('a');
    expect(data.participants).toHaveLength(1);
    expect(data.sessions.map((s) => s.id)).toEqual(['s1']);
    expect(data.neckSessions).toEqual([]);
    expect(issues).toEqual([texts.invalidEntriesDropped]);
    expect(file.value('primary:a')).toEqual(data);
  });
});
