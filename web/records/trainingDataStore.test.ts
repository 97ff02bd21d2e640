import { FakeTrainingFiles } from '../host/testing/fakeTrainingFiles';
import { FakeStorage } from '../host/testing/fakeStorage';
import { recoveryCacheKey, recoveryCachePartialKey } from './recoveryCache';
import { onStorageIssue } from '../lib/storageIssues';
import { linesSetAsideMessage, trainingDataMessages as texts } from './trainingDataMessages';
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

function metaOf(data: TrainingData) {
  return {
    participants: data.participants,
    fullAssessments: data.fullAssessments,
    fullAssessmentDrafts: data.fullAssessmentDrafts,
    neckProfiles: data.neckProfiles,
    neckSessions: data.neckSessions,
  };
}

function setup(files = new FakeTrainingFiles(), options: { inShell?: boolean; quota?: number; paged?: boolean } = {}) {
  const storage = new FakeStorage(options.quota);
  const store = createTrainingDataStore({
    files,
    storage: () => storage,
    inShell: () => options.inShell ?? true,
    pages: options.paged ? files : undefined,
    digestFiles: {
      read: (id, version) => files.readDigests(id, version),
      write: (...args) => files.writeDigests(...args),
      readFrom: async (id, version, from) => {
        const { digests, to } = await files.readDigestsFrom(id, version, from);
        return digests && to !== undefined ? { digests, to } : null;
      },
    },
    now: () => fixedNow,
  });
  const issues: string[] = [];
  const stop = onStorageIssue((issue) => issues.push(issue.message));
  return { files, storage, store, issues, stop };
}

const writes = (files: FakeTrainingFiles) => files.calls.filter((c) => c.command !== 'read_training_account').map((c) => c.command);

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
    const { store, files, storage } = tracked(setup());
    expect(await store.loadTrainingData('a')).toEqual(emptyTrainingData());
    expect(writes(files)).toEqual([]);
    expect(storage.items.size).toBe(0);
  });

  it('completes stored participants, drops quick experiences and writes the normalised form back', async () => {
    const files = new FakeTrainingFiles({
      a: {
        sessions: [session('q', '2026-01-03T00:00:00.000Z', { recordKind: 'quickExperience' }), session('s1', '2026-01-02T00:00:00.000Z')],
        meta: { participants: [{ id: 'p1', name: '小明', createdAt: '2026-01-01T00:00:00.000Z', birthYear: 2015 }] },
      },
    });
    const { store, storage } = tracked(setup(files));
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
    expect(files.sessionsOf('a').map((s) => s.id)).toEqual(['s1']);
    expect(files.accounts.get('a')!.meta).toEqual({ ...metaOf(data), lastSavedAt: fixedNow.toISOString() });
    expect(JSON.parse(storage.getItem(recoveryCacheKey('a'))!)).toEqual(data);
  });

  it('writes nothing back for stored data that is already normalised', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: [session('s1', '1')], meta: metaOf(dataWith([])) } });
    const { store } = tracked(setup(files));
    await store.loadTrainingData('a');
    expect(writes(files)).toEqual([]);
  });

  it('reads the files once and answers later loads from what it holds', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: [session('s1', '1')], meta: metaOf(dataWith([])) } });
    const { store } = tracked(setup(files));
    const first = await store.loadTrainingData('a');
    expect(await store.loadTrainingData('a')).toBe(first);
    expect(files.callsOf('read_training_account')).toBe(1);
  });

  it('seeds the files from the recovery cache when the account has none', async () => {
    const { store, files, storage } = tracked(setup());
    storage.setItem(recoveryCacheKey('a'), JSON.stringify(dataWith([session('c1', '1')])));
    const data = await store.loadTrainingData('a');
    expect(data.participants).toHaveLength(1);
    expect(files.sessionsOf('a').map((s) => s.id)).toEqual(['c1']);
    expect(files.accounts.get('a')!.meta!.participants).toEqual(data.participants);
  });

  it('reports an unreadable cache and treats it as empty', async () => {
    const { store, storage, issues } = tracked(setup(undefined, { inShell: false }));
    storage.setItem(recoveryCacheKey('a'), '{"sessions": 5}');
    expect(await store.loadTrainingData('a')).toEqual(emptyTrainingData());
    expect(issues).toEqual([texts.cacheUnreadable]);
  });

  it('lets exactly one of two parallel loads adopt the legacy data', async () => {
    const files = new FakeTrainingFiles();
    files.legacy = { primary: dataWith([session('old', '2025-01-01T00:00:00.000Z')], [{ ...participant, accountId: undefined } as never]) };
    const { store } = tracked(setup(files));
    const [a, b] = await Promise.all([store.loadTrainingData('a'), store.loadTrainingData('b')]);
    expect(a.sessions.map((s) => s.id)).toEqual(['old']);
    expect(a.participants[0].accountId).toBe('a');
    expect(b).toEqual(emptyTrainingData());
    expect(files.legacy.legacyOwnerAccountId).toBe('a');
    expect(files.sessionsOf('a').map((s) => s.id)).toEqual(['old']);
    expect(files.accounts.has('b')).toBe(false);
  });

  const setAside = { file: '/data/training/a/sessions.damaged-20260305T080000Z.jsonl', lines: [{ line: 2, startedAt: '2026-01-02T03:04:00.000Z' }] };
  it.each([
    { what: 'a torn last line', arrange: (f: FakeTrainingFiles) => (f.tornTail = '{"id":'), message: texts.tornLineDropped },
    { what: 'damaged single-user data', arrange: (f: FakeTrainingFiles) => (f.legacyDamaged = true), message: texts.legacyUnreadable },
    { what: 'damaged records set aside', arrange: (f: FakeTrainingFiles) => (f.setAside = setAside), message: linesSetAsideMessage(setAside) },
  ])('reports $what once, not on every load', async ({ arrange, message }) => {
    const files = new FakeTrainingFiles({ a: { sessions: [session('s1', '1')], meta: metaOf(dataWith([])) } });
    arrange(files);
    const { store, issues } = tracked(setup(files));
    expect((await store.loadTrainingData('a')).sessions.map((s) => s.id)).toEqual(['s1']);
    await store.loadTrainingData('a');
    await store.loadTrainingData('b');
    expect(issues).toEqual([message]);
    await expect(store.saveTrainingData(dataWith([session('s2', '2'), session('s1', '1')]), 'a')).resolves.toBeUndefined();
  });

  it('merges several accounts by time, newest first', async () => {
    const files = new FakeTrainingFiles({
      a: { sessions: [session('a1', '2026-01-01T00:00:00.000Z'), session('a0', '')], meta: { ...metaOf(dataWith([])), fullAssessmentDrafts: [{ updatedAt: '1' }] } },
      b: {
        sessions: [session('b1', '2026-02-01T00:00:00.000Z')],
        meta: { ...metaOf(dataWith([], [{ ...participant, id: 'p2', accountId: 'b' }])), fullAssessmentDrafts: [{ updatedAt: '2' }] },
      },
    });
    const { store } = tracked(setup(files));
    const merged = await store.loadTrainingDataForAccounts(['a', 'b']);
    expect(merged.sessions.map((s) => s.id)).toEqual(['b1', 'a1', 'a0']);
    expect(merged.participants.map((p) => p.id)).toEqual(['p1', 'p2']);
    expect(merged.fullAssessmentDrafts).toEqual([{ updatedAt: '2' }, { updatedAt: '1' }]);
  });

  it('gives the upload pass only unsent sessions without reading the files again', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: [session('s2', '2'), session('s1', '1')], meta: metaOf(dataWith([])) } });
    const { store } = tracked(setup(files));
    await store.loadTrainingData('a');
    const unsent = await store.loadUnsentSessions(['a'], (s) => s.id !== 's1');
    const batches = [];
    for await (const batch of unsent.batchesOf(unsent.participants[0].id, 50)) batches.push(batch.map((s) => s.id));
    expect(batches).toEqual([['s2']]);
    expect(unsent.participants).toHaveLength(1);
    expect(unsent.storedIds).toEqual(new Set(['s2', 's1']));
    expect(files.callsOf('read_training_account')).toBe(1);
  });
});

describe('blocking on unreadable training files', () => {
  it.each([
    { partial: false, message: texts.fileUnreadableWholeCache },
    { partial: true, message: texts.fileUnreadablePartialCache },
  ])('shows the cache, reports and refuses saves (partial cache: $partial)', async ({ partial, message }) => {
    const files = new FakeTrainingFiles();
    files.failures.set('read_training_account', '训练数据文件已损坏：无法解析');
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { store, storage, issues } = tracked(setup(files));
    const cached = dataWith([session('c1', '2026-01-01T00:00:00.000Z')]);
    storage.setItem(recoveryCacheKey('a'), JSON.stringify(cached));
    if (partial) storage.setItem(recoveryCachePartialKey('a'), '1');

    expect(await store.loadTrainingData('a')).toEqual(cached);
    expect(issues).toEqual([message]);
    // The host's own words reach the log.
    expect(logged).toHaveBeenCalledWith(expect.stringContaining('a'), '训练数据文件已损坏：无法解析');
    logged.mockRestore();

    const cacheBefore = storage.getItem(recoveryCacheKey('a'));
    await expect(store.saveTrainingData(dataWith([]), 'a')).rejects.toThrow(texts.saveWhileBlockedError);
    expect(issues.at(-1)).toBe(texts.saveWhileBlocked);
    expect(storage.getItem(recoveryCacheKey('a'))).toBe(cacheBefore);
    expect(writes(files)).toEqual([]);

    // A later load that succeeds lifts the block.
    files.failures.delete('read_training_account');
    await store.loadTrainingData('a');
    await expect(store.saveTrainingData(dataWith([]), 'a')).resolves.toBeUndefined();
  });

  it('refuses stored meta that is not training data', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: [], meta: { participants: 5 } } });
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { store, issues } = tracked(setup(files));
    await store.loadTrainingData('a');
    expect(issues).toEqual([texts.fileUnreadableWholeCache]);
    expect(logged).toHaveBeenCalledTimes(1);
    logged.mockRestore();
    await expect(store.saveTrainingData(dataWith([]), 'a')).rejects.toThrow(texts.saveWhileBlockedError);
  });
});

describe('saving', () => {
  it('appends only the new session: one write, no meta rewrite, no whole-account transfer', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: [session('s1', '1')], meta: metaOf(dataWith([])) } });
    const { store } = tracked(setup(files));
    const data = await store.loadTrainingData('a');
    await store.saveTrainingData({ ...data, sessions: [session('s2', '2'), ...data.sessions] }, 'a');
    expect(writes(files)).toEqual(['append_training_session']);
    expect(files.sessionsOf('a').map((s) => s.id)).toEqual(['s2', 's1']);
  });

  it('rewrites the meta file, keeping the previous one, when participants change', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: [], meta: metaOf(dataWith([])) } });
    const { store } = tracked(setup(files));
    const data = await store.loadTrainingData('a');
    const renamed = { ...participant, name: '小红' };
    await store.saveTrainingData({ ...data, participants: [renamed] }, 'a');
    expect(writes(files)).toEqual(['write_training_meta']);
    expect(files.accounts.get('a')!.meta!.participants).toEqual([renamed]);
    expect(files.accounts.get('a')!.metaPrevious!.participants).toEqual([participant]);
  });

  it('never loses stored sessions to a save made from older data', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: [session('s1', '1')], meta: metaOf(dataWith([])) } });
    const { store } = tracked(setup(files));
    const stale = await store.loadTrainingData('a');
    await store.appendSessionVerified(stale, session('s2', '2'), 'a');
    const extra = { ...participant, id: 'p2', name: '小红' };
    await store.saveTrainingData({ ...stale, participants: [...stale.participants, extra] }, 'a');
    expect(files.sessionsOf('a').map((s) => s.id)).toEqual(['s2', 's1']);
    const now = await store.loadTrainingData('a');
    expect(now.sessions.map((s) => s.id)).toEqual(['s2', 's1']);
    expect(now.participants.map((p) => p.id)).toEqual(['p1', 'p2']);
  });

  it('fails with the file text when the files refuse the write, keeping the cache', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: [], meta: metaOf(dataWith([])) } });
    files.failures.set('append_training_session', 'No space left on device (os error 28)');
    const { store, storage, issues } = tracked(setup(files));
    await expect(store.saveTrainingData(dataWith([session('s1', '1')]), 'a')).rejects.toThrow(texts.fileUnwritableError);
    expect(issues).toEqual([texts.fileUnwritable]);
    expect(JSON.parse(storage.getItem(recoveryCacheKey('a'))!).sessions[0].id).toBe('s1');
  });

  it('still writes the files when the cache is over quota inside the shell', async () => {
    const { store, files, storage, issues } = tracked(setup(undefined, { quota: 10 }));
    await store.saveTrainingData(dataWith([session('s1', '1')]), 'a');
    expect(issues).toEqual([texts.cacheUnwritable]);
    expect(files.sessionsOf('a').map((s) => s.id)).toEqual(['s1']);
    expect(storage.items.size).toBe(0);
  });

  it('fails outside the shell when browser storage refuses the write', async () => {
    const { store, storage, issues } = tracked(setup(undefined, { inShell: false, quota: 50 }));
    storage.items.set(recoveryCachePartialKey('a'), '1');
    await expect(store.saveTrainingData(dataWith([]), 'a')).rejects.toThrow(texts.browserSaveError);
    expect(issues).toEqual([texts.cacheUnwritable]);
    // The browser copy is the only one here: a refused write leaves it as it was.
    expect([...storage.items.keys()]).toEqual([recoveryCachePartialKey('a')]);
  });

  it('keeps browser data whole outside the shell', async () => {
    const { store, storage } = tracked(setup(undefined, { inShell: false }));
    const data = dataWith([session('s1', '2026-01-01T00:00:00.000Z')]);
    await store.saveTrainingData(data, 'a');
    expect(await store.loadTrainingData('a')).toEqual(data);
    expect(storage.getItem(recoveryCachePartialKey('a'))).toBeNull();
  });

  it('keeps a trimmed cache within its limit when appending to a large account', async () => {
    const big = Array.from({ length: 300 }, (_, i) => session(`s${i}`, String(1000 + i), { trials: [{ pad: 'x'.repeat(2000) }] as never }));
    const files = new FakeTrainingFiles({ a: { sessions: [...big].reverse(), meta: metaOf(dataWith([])) } });
    const { store, storage } = tracked(setup(files));
    const data = await store.loadTrainingData('a');
    expect(storage.getItem(recoveryCachePartialKey('a'))).toBe('1');
    await store.appendSessionVerified(data, session('new', '9999'), 'a');
    // The cache follows an append a moment later.
    await vi.waitFor(() => expect(JSON.parse(storage.getItem(recoveryCacheKey('a'))!).sessions[0].id).toBe('new'), { timeout: 20_000 });
    expect(storage.getItem(recoveryCacheKey('a'))!.length).toBeLessThanOrEqual(400000);
  });

  it('keeps in the cache both an append and a save that follows it before the cache caught up', async () => {
    vi.useFakeTimers();
    try {
      const files = new FakeTrainingFiles({ a: { sessions: [session('s1', '1')], meta: metaOf(dataWith([])) } });
      const { store, storage } = tracked(setup(files));
      const after = await store.appendSessionVerified(await store.loadTrainingData('a'), session('new', '2'), 'a');
      const other = { ...participant, id: 'p2', name: '小刚' };
      await store.saveTrainingData({ ...after, participants: [...after.participants, other] }, 'a');
      await vi.runAllTimersAsync();
      const cached = JSON.parse(storage.getItem(recoveryCacheKey('a'))!) as TrainingData;
      expect(cached.sessions.map((s) => s.id)).toEqual(['new', 's1']);
      expect(cached.participants.map((p) => p.id)).toEqual(['p1', 'p2']);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('appendSessionVerified', () => {
  const record = session('new', '2026-03-05T07:59:00.000Z');

  it('puts the record in front and gives the reloaded data', async () => {
    const { store, files } = tracked(setup());
    const base = dataWith([session('s1', '2026-01-01T00:00:00.000Z')]);
    const reloaded = await store.appendSessionVerified(base, record, 'a');
    expect(reloaded.sessions.map((s) => s.id)).toEqual(['new', 's1']);
    expect(files.sessionsOf('a').map((s) => s.id)).toEqual(['new', 's1']);
  });

  it('appends just the record to the data the files hold, however long it is', async () => {
    const history = Array.from({ length: 50 }, (_, i) => session(`s${i}`, String(1000 - i)));
    const files = new FakeTrainingFiles({ a: { sessions: history, meta: metaOf(dataWith([])) } });
    const { store } = tracked(setup(files));
    const held = await store.loadTrainingData('a');
    const reloaded = await store.appendSessionVerified(held, record, 'a');
    expect(writes(files)).toEqual(['append_training_session']);
    expect(reloaded.sessions.map((s) => s.id)).toEqual(['new', ...history.map((s) => s.id)]);
    expect(reloaded.participants).toBe(held.participants);
  });

  it('writes nothing for a record the files already hold', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: [record], meta: metaOf(dataWith([])) } });
    const { store } = tracked(setup(files));
    const reloaded = await store.appendSessionVerified(dataWith([record]), record, 'a');
    expect(reloaded.sessions.map((s) => s.id)).toEqual(['new']);
    expect(writes(files)).toEqual([]);
  });

  it('appends a record saved twice from the data held once', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: [session('s1', '1')], meta: metaOf(dataWith([])) } });
    const { store } = tracked(setup(files));
    const held = await store.loadTrainingData('a');
    const after = await store.appendSessionVerified(held, record, 'a');
    await expect(store.appendSessionVerified(after, record, 'a')).resolves.toBe(after);
    expect(writes(files)).toEqual(['append_training_session']);
    expect(files.sessionsOf('a').map((s) => s.id)).toEqual(['new', 's1']);
  });

  it('does not count the recovery cache as proof: a record only the cache holds is written', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: [], meta: metaOf(dataWith([])) } });
    const { store } = tracked(setup(files));
    await store.loadTrainingData('a');
    await store.appendSessionVerified(dataWith([record]), record, 'a');
    expect(files.sessionsOf('a').map((s) => s.id)).toEqual(['new']);
  });

  it('fails while the disk is full, again on a retry, and succeeds once there is room', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: [session('s1', '1')], meta: metaOf(dataWith([])) } });
    const { store, storage, issues } = tracked(setup(files));
    const base = await store.loadTrainingData('a');
    files.failures.set('append_training_session', 'No space left on device (os error 28)');
    await expect(store.appendSessionVerified(base, record, 'a')).rejects.toThrow(texts.fileUnwritableError);
    // The retry loads afresh: the cache holds the record, the files do not.
    const again = await store.loadTrainingData('a');
    await expect(store.appendSessionVerified(again, record, 'a')).rejects.toThrow();
    expect(files.sessionsOf('a').map((s) => s.id)).toEqual(['s1']);
    expect(JSON.parse(storage.getItem(recoveryCacheKey('a'))!).sessions.map((s: SessionRecord) => s.id)).toContain('new');
    expect(issues).toContain(texts.fileUnwritable);

    files.failures.delete('append_training_session');
    const last = await store.loadTrainingData('a');
    await expect(store.appendSessionVerified(last, record, 'a')).resolves.toBeDefined();
    expect(files.sessionsOf('a').map((s) => s.id)).toEqual(['new', 's1']);
  });
});

describe('a full disk that the recovery cache shares', () => {
  it('keeps the round only the cache holds when the cache refuses the next one, and says the next was not kept', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: [session('s1', '1')], meta: metaOf(dataWith([])) } });
    const { store, storage, issues } = tracked(setup(files));
    const cachedIds = () => (JSON.parse(storage.getItem(recoveryCacheKey('a'))!) as TrainingData).sessions.map((s) => s.id);
    files.failures.set('append_training_session', 'No space left on device (os error 28)');
    await expect(store.appendSessionVerified(await store.loadTrainingData('a'), session('r1', '2'), 'a')).rejects.toThrow(texts.fileUnwritableError);
    expect(issues.at(-1)).toBe(texts.fileUnwritable);
    expect(cachedIds()).toEqual(['r1', 's1']);

    // The browser storage is full now too.
    storage.setQuota([...storage.items].reduce((sum, [key, value]) => sum + key.length + value.length, 0) + 10);
    await expect(store.appendSessionVerified(await store.loadTrainingData('a'), session('r2', '3'), 'a')).rejects.toThrow(texts.fileUnwritableError);
    expect(issues.at(-1)).toBe(texts.fileAndCacheUnwritable);
    expect(cachedIds()).toEqual(['r1', 's1']);

    // With room again the cache's round reaches the files.
    storage.setQuota(Number.POSITIVE_INFINITY);
    files.failures.delete('append_training_session');
    expect((await store.loadTrainingData('a')).sessions.map((s) => s.id)).toEqual(['r1', 's1']);
    expect(files.sessionsOf('a').map((s) => s.id)).toEqual(['r1', 's1']);
  });
});

describe('recoveries that keep data reachable', () => {
  it('puts sessions that only reached the cache back into the files, with their participants', async () => {
    const orphanOwner = { ...participant, id: 'p9', name: '小刚' };
    const files = new FakeTrainingFiles({ a: { sessions: [session('s1', '2026-01-01T00:00:00.000Z')], meta: metaOf(dataWith([])) } });
    const { store, storage, issues } = tracked(setup(files));
    storage.setItem(
      recoveryCacheKey('a'),
      JSON.stringify(dataWith([session('lost', '2026-02-01T00:00:00.000Z', { participantId: 'p9' }), session('s1', '2026-01-01T00:00:00.000Z')], [participant, orphanOwner])),
    );
    const data = await store.loadTrainingData('a');
    expect(data.sessions.map((s) => s.id)).toEqual(['lost', 's1']);
    expect(data.participants.map((p) => p.id)).toEqual(['p1', 'p9']);
    expect(files.sessionsOf('a').map((s) => s.id)).toEqual(['lost', 's1']);
    expect(files.accounts.get('a')!.meta!.participants).toEqual(data.participants);
    expect(issues).toEqual([texts.cacheSessionsRestored]);
  });

  it('drops null and non-object list entries, reports them and writes the clean form back', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: [session('s1', '1')], meta: { participants: [null, participant, 3], neckSessions: [null] } } });
    const { store, issues } = tracked(setup(files));
    const data = await store.loadTrainingData('a');
    expect(data.participants).toHaveLength(1);
    expect(data.neckSessions).toEqual([]);
    expect(issues).toEqual([texts.invalidEntriesDropped]);
    expect(files.accounts.get('a')!.meta).toEqual({ ...metaOf(data), lastSavedAt: fixedNow.toISOString() });
  });
});

describe('adding a participant', () => {
  // As a new one comes from the participants page: no notes, no archived flag yet.
  const added = { id: 'p2', accountId: 'a', name: '小红', gender: 'female', createdAt: '2026-03-05T07:00:00.000Z', updatedAt: '2026-03-05T07:00:00.000Z' } as never;
  const completed = { ...(added as object), notes: '', archived: false };
  const stored = [session('s2', '2026-01-02T00:00:00.000Z'), session('s1', '2026-01-01T00:00:00.000Z')];
  const lists = { fullAssessments: [{ id: 'f1', startedAt: '1' }], fullAssessmentDrafts: [{ id: 'd1', extra: [1] }], neckProfiles: [{ id: 'n1' }], neckSessions: [{ id: 'k1' }] };

  it.each([
    {
      name: 'every list and an unknown field',
      meta: { participants: [participant], ...lists, lastSavedAt: 'then', studio: { logo: 'x' } },
      written: { participants: [participant, completed], ...lists, lastSavedAt: fixedNow.toISOString(), studio: { logo: 'x' } },
    },
    {
      name: 'lists missing and a participant of an older version',
      meta: { participants: [{ id: 'p1', name: '小明', createdAt: '2026-01-01T00:00:00.000Z', birthYear: 2015 }] },
      written: {
        participants: [
          { id: 'p1', name: '小明', createdAt: '2026-01-01T00:00:00.000Z', birthYear: 2015, accountId: 'a', birthDate: '2015-01-01', gender: 'unspecified', notes: '', archived: false, updatedAt: '2026-01-01T00:00:00.000Z' },
          completed,
        ],
        fullAssessments: [], fullAssessmentDrafts: [], neckProfiles: [], neckSessions: [], lastSavedAt: fixedNow.toISOString(),
      },
    },
  ])('writes only the meta file of an account not held ($name), which a later whole read keeps', async ({ meta, written }) => {
    const files = new FakeTrainingFiles({ a: { sessions: stored, meta } });
    const { store, issues } = tracked(setup(files, { paged: true }));
    await store.addParticipant(added, 'a');
    expect(files.calls.map((c) => c.command)).toEqual(['read_training_sessions', 'write_training_meta']);
    expect(JSON.stringify(files.accounts.get('a')!.meta)).toBe(JSON.stringify(written));
    expect(files.sessionsOf('a')).toEqual(stored);

    const data = await store.loadTrainingData('a');
    expect(files.calls.slice(2).map((c) => c.command)).toEqual(['read_training_account']); // nothing left to write back
    expect(data.participants.map((p) => p.id)).toEqual(['p1', 'p2']);
    expect(data.sessions.map((s) => s.id)).toEqual(['s2', 's1']);
    expect(issues).toEqual([]);
  });

  it.each([
    { name: 'data held', meta: metaOf(dataWith([])), held: true, refused: false },
    { name: 'no meta file', meta: null, held: false, refused: false },
    { name: 'single-user data in the meta file', meta: { ...metaOf(dataWith([])), sessions: [] }, held: false, refused: true },
    { name: 'participants that are no list', meta: { participants: 5 }, held: false, refused: true },
    { name: 'a meta file the host cannot read', meta: metaOf(dataWith([])), unreadable: true, held: false, refused: false },
  ])('leaves it to the whole read with $name', async ({ meta, held, refused, unreadable }) => {
    const files = new FakeTrainingFiles({ a: { sessions: stored, meta } });
    if (unreadable) files.failures.set('read_training_sessions', '无法读取训练数据文件');
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { store } = tracked(setup(files, { paged: true }));
    if (held) await store.loadTrainingData('a');
    const adding = store.addParticipant(added, 'a');
    if (refused) await expect(adding).rejects.toThrow(texts.saveWhileBlockedError);
    else await adding;
    logged.mockRestore();
    const commands = files.calls.map((c) => c.command);
    expect(commands).toContain('read_training_account');
    expect(commands.indexOf('read_training_account')).toBeLessThan(commands.indexOf('write_training_meta') >>> 0);
    if (refused) expect(files.accounts.get('a')!.meta).toEqual(meta);
    else expect(files.accounts.get('a')!.meta!.participants).toEqual([...((meta?.participants as unknown[]) ?? []), completed]);
  });

  it('stores it in browser storage outside the shell', async () => {
    const { store, files, storage } = tracked(setup(undefined, { inShell: false, paged: true }));
    await store.addParticipant(added, 'a');
    expect(files.calls).toEqual([]);
    expect(JSON.parse(storage.getItem(recoveryCacheKey('a'))!).participants).toEqual([completed]);
  });

  it.each([
    { name: 'keeps the sessions of the cached copy', copy: true, partial: null, ids: ['s2'] },
    { name: 'marks a copy made without sessions as partial', copy: false, partial: '1', ids: [] },
  ])('teaches the recovery cache the participant and $name', async ({ copy, partial, ids }) => {
    const files = new FakeTrainingFiles({ a: { sessions: stored, meta: metaOf(dataWith([])) } });
    const { store, storage } = tracked(setup(files, { paged: true }));
    if (copy) storage.setItem(recoveryCacheKey('a'), JSON.stringify(dataWith([stored[0]])));
    await store.addParticipant(added, 'a');
    const cached = JSON.parse(storage.getItem(recoveryCacheKey('a'))!) as TrainingData;
    expect(cached.participants).toEqual([participant, completed]);
    expect(cached.sessions.map((s) => s.id)).toEqual(ids);
    expect(storage.getItem(recoveryCachePartialKey('a'))).toBe(partial);
  });

  it('reports a refused write as a save does, the cache keeping the participant', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: stored, meta: metaOf(dataWith([])) } });
    files.failures.set('write_training_meta', 'No space left on device (os error 28)');
    const { store, storage, issues } = tracked(setup(files, { paged: true }));
    await expect(store.addParticipant(added, 'a')).rejects.toThrow(texts.fileUnwritableError);
    expect(issues).toEqual([texts.fileUnwritable]);
    expect(files.accounts.get('a')!.meta).toEqual(metaOf(dataWith([])));
    expect(JSON.parse(storage.getItem(recoveryCacheKey('a'))!).participants).toEqual([participant, completed]);
  });
});

describe('appending a round without reading the sessions', () => {
  const stored = [session('s2', '2026-01-02T00:00:00.000Z'), session('s1', '2026-01-01T00:00:00.000Z')];
  const round = session('s3', '2026-03-05T07:00:00.000Z', { mode: 'assessment' });

  it('writes the line alone to an account not held, which a later whole read holds', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: stored, meta: metaOf(dataWith([])) } });
    const { store, issues } = tracked(setup(files, { paged: true }));
    expect(await store.appendUnread(round, 'a')).toBe(true);
    expect(files.calls.map((c) => c.command)).toEqual(['read_training_sessions', 'append_training_session']);
    expect(files.sessionsOf('a').map((s) => (s as SessionRecord).id)).toEqual(['s3', 's2', 's1']);

    const data = await store.loadTrainingData('a');
    expect(files.calls.slice(2).map((c) => c.command)).toEqual(['read_training_account']); // nothing left to write back
    expect(data.sessions.map((s) => s.id)).toEqual(['s3', 's2', 's1']);
    expect(issues).toEqual([]);
  });

  it.each([
    { name: 'data held', meta: metaOf(dataWith([])), held: true },
    { name: 'no meta file', meta: null },
    { name: 'single-user data in the meta file', meta: { ...metaOf(dataWith([])), sessions: [] } },
    { name: 'a meta file the host cannot read', meta: metaOf(dataWith([])), unreadable: true },
    { name: 'the store outside the shell', meta: metaOf(dataWith([])), browser: true },
  ])('writes nothing with $name', async ({ meta, held, unreadable, browser }) => {
    const files = new FakeTrainingFiles({ a: { sessions: stored, meta } });
    if (unreadable) files.failures.set('read_training_sessions', '无法读取训练数据文件');
    const { store, storage } = tracked(setup(files, { paged: true, inShell: !browser }));
    if (held) await store.loadTrainingData('a');
    const before = files.calls.length;
    expect(await store.appendUnread(round, 'a')).toBe(false);
    expect(files.calls.slice(before).map((c) => c.command)).not.toContain('append_training_session');
    expect(files.sessionsOf('a')).toEqual(stored);
    if (!held) expect(storage.getItem(recoveryCacheKey('a'))).toBeNull();
  });

  it('writes a round saved again no second time when the log ends with it', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: [round, ...stored], meta: metaOf(dataWith([])) } });
    const { store } = tracked(setup(files, { paged: true }));
    expect(await store.appendUnread(round, 'a')).toBe(true);
    expect(files.calls.map((c) => c.command)).toEqual(['read_training_sessions']);
    expect(files.sessionsOf('a').map((s) => (s as SessionRecord).id)).toEqual(['s3', 's2', 's1']);
  });

  it('waits for a whole read under way, then leaves the round to the held data', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: stored, meta: metaOf(dataWith([])) } });
    const { store } = tracked(setup(files, { paged: true }));
    const reading = store.loadTrainingData('a');
    expect(await store.appendUnread(round, 'a')).toBe(false);
    await reading;
    expect(files.calls.map((c) => c.command)).toEqual(['read_training_account']);
  });

  it.each([
    { name: 'in front of the cached copy\'s sessions', copy: true, partial: null, ids: ['s3', 's2'] },
    { name: 'alone in a copy marked partial when there was none', copy: false, partial: '1', ids: ['s3'] },
  ])('puts the round in the recovery cache $name', async ({ copy, partial, ids }) => {
    const files = new FakeTrainingFiles({ a: { sessions: stored, meta: metaOf(dataWith([])) } });
    const { store, storage } = tracked(setup(files, { paged: true }));
    if (copy) storage.setItem(recoveryCacheKey('a'), JSON.stringify(dataWith([stored[0]])));
    await store.appendUnread(round, 'a');
    const cached = JSON.parse(storage.getItem(recoveryCacheKey('a'))!) as TrainingData;
    expect(cached.participants).toEqual([participant]);
    expect(cached.sessions.map((s) => s.id)).toEqual(ids);
    expect(storage.getItem(recoveryCachePartialKey('a'))).toBe(partial);
  });

  it('reports a refused write as a save does; the next whole read puts the cached round back in the log', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: stored, meta: metaOf(dataWith([])) } });
    files.failures.set('append_training_session', 'No space left on device (os error 28)');
    const { store, issues } = tracked(setup(files, { paged: true }));
    await expect(store.appendUnread(round, 'a')).rejects.toThrow(texts.fileUnwritableError);
    expect(issues).toEqual([texts.fileUnwritable]);
    expect(files.sessionsOf('a')).toEqual(stored);

    files.failures.delete('append_training_session');
    const data = await store.loadTrainingData('a');
    expect(data.sessions.map((s) => s.id)).toEqual(['s3', 's2', 's1']);
    expect(files.sessionsOf('a').map((s) => (s as SessionRecord).id)).toEqual(['s3', 's2', 's1']);
  });
});

describe('digests beside the log', () => {
  const digests = { version: 'v1', of: (r: SessionRecord) => ({ of: r.id }) };
  const stored = [session('s2', '2026-01-02T00:00:00.000Z'), session('s1', '2026-01-01T00:00:00.000Z')];
  const ofIds = (...ids: string[]) => ids.map((id) => ({ of: id }));
  const kept = async (files: FakeTrainingFiles) => {
    await vi.waitFor(() => expect(files.callsOf('write_training_digests')).toBeGreaterThan(0));
    return files.readDigests('a', 'v1');
  };

  it('are made of the held records after a whole read, oldest first, with the rounds saved meanwhile', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: stored, meta: metaOf(dataWith([])) } });
    const { store } = tracked(setup(files));
    const data = await store.loadTrainingData('a');
    store.keepDigests('a', digests);
    await store.appendSessionVerified(data, session('s3', '2026-01-03T00:00:00.000Z'), 'a');
    expect(await kept(files)).toEqual(ofIds('s1', 's2', 's3'));
  });

  it('are not written again while they cover the log, and follow each append that brings its digest', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: stored, meta: metaOf(dataWith([])) } });
    const { store } = tracked(setup(files));
    const data = await store.loadTrainingData('a');
    store.keepDigests('a', digests);
    await kept(files);
    const after = await store.appendSessionVerified(data, session('s3', '2026-01-03T00:00:00.000Z'), 'a', digests);
    store.keepDigests('a', digests);
    await vi.waitFor(() => expect(files.callsOf('read_training_digests')).toBe(2));
    await store.appendSessionVerified(after, session('s4', '2026-01-04T00:00:00.000Z'), 'a', digests);
    expect(files.callsOf('write_training_digests')).toBe(1);
    expect(await store.readDigests('a', 'v1')).toEqual(ofIds('s1', 's2', 's3', 's4'));
    expect(await store.readDigests('a', 'v2')).toBeNull();
  });

  it('follow a round appended unread', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: stored, meta: metaOf(dataWith([])) } });
    await files.writeDigests('a', 'v1', 2, ofIds('s1', 's2'));
    const { store } = tracked(setup(files, { paged: true }));
    expect(await store.appendUnread(session('s3', '2026-03-05T07:00:00.000Z'), 'a', digests)).toBe(true);
    expect(await store.readDigests('a', 'v1')).toEqual(ofIds('s1', 's2', 's3'));
  });

  it('wait after a failed append for the next whole read, which tells what the log holds', async () => {
    const files = new FakeTrainingFiles({ a: { sessions: stored, meta: metaOf(dataWith([])) } });
    const { store } = tracked(setup(files));
    const data = await store.loadTrainingData('a');
    files.failures.set('append_training_session', 'No space left on device (os error 28)');
    await expect(store.appendSessionVerified(data, session('s3', '3'), 'a', digests)).rejects.toThrow(texts.fileUnwritableError);
    store.keepDigests('a', digests);
    expect(files.callsOf('read_training_digests')).toBe(0);
    files.failures.delete('append_training_session');
    // The retry reads the account whole and puts the cached round into the log.
    await store.loadTrainingData('a');
    store.keepDigests('a', digests);
    expect(await kept(files)).toEqual(ofIds('s1', 's2', 's3'));
  });

  it('are neither read nor kept outside the shell', async () => {
    const { store, files } = tracked(setup(undefined, { inShell: false }));
    await store.saveTrainingData(dataWith(stored), 'a');
    store.keepDigests('a', digests);
    expect(await store.readDigests('a', 'v1')).toBeNull();
    expect(files.callsOf('read_training_digests')).toBe(0);
  });
});
