import { scoreRecord, uploadNameOf } from '../app/gameRegistry';
import { emptyTrainingData, type Participant, type SessionRecord } from '../records/trainingTypes';
import type { Account } from '../accounts/authTypes';
import { recoveryCacheKey, recoveryCachePartialKey } from '../records/recoveryCache';
import { createTrainingDataStore } from '../records/trainingDataStore';
import { mergeUnsent, unsentOfData, type SessionIndex } from '../records/unsentSessions';
import { FakeStorage } from '../host/testing/fakeStorage';
import { FakeTrainingFiles } from '../host/testing/fakeTrainingFiles';
import type { TrainingFiles } from '../host/trainingFiles';
import type { PostResponse } from './postJson';
import { syncRecordsOnce, uploadUrl, type SyncDependencies } from './syncRecordsOnce';
import { createSyncedSessionStore, SYNCED_SESSIONS_KEY } from './syncedSessionStore';
import { account, participant, session } from './testing/fixtures';

const SERVER = 'https://records.example';
const TOKEN = 'token-123';

interface Sent {
  url: string;
  body: { consent: boolean; accessToken: string; package: { participant: { localId: string }; records: { localId: string }[] } };
  text: string;
}

/** Local accounts, training data and a service that answers with the next queued reply (default 200). */
function world(accounts: Account[], participants: Participant[], sessions: SessionRecord[]) {
  const storage = new FakeStorage();
  const sent: Sent[] = [];
  const replies: Array<PostResponse | Error> = [];
  // As the store gives it when every account was read whole.
  const data = { ...emptyTrainingData(), participants, sessions };
  const deps: SyncDependencies = {
    server: SERVER,
    appVersion: '0.159.0',
    consented: () => true,
    roundRunning: () => false,
    getToken: () => TOKEN,
    accounts: vi.fn(async () => accounts),
    unsent: vi.fn(async (_ids: string[], wanted: (s: SessionIndex) => boolean) => mergeUnsent([unsentOfData(data, true, wanted)])),
    taskName: uploadNameOf,
    score: scoreRecord,
    synced: createSyncedSessionStore(() => storage),
    post: vi.fn(async (url: string, text: string) => {
      sent.push({ url, text, body: JSON.parse(text) as Sent['body'] });
      const reply = replies.shift() ?? { status: 200, body: '' };
      if (reply instanceof Error) throw reply;
      return reply;
    }),
  };
  const stored = () => JSON.parse(storage.getItem(SYNCED_SESSIONS_KEY) ?? '[]') as string[];
  const sentIds = () => sent.map((s) => s.body.package.records.map((r) => r.localId));
  return { deps, storage, sent, replies, stored, sentIds };
}

/** Sessions s-<n-1> … s-0, newest first as the merged data holds them. */
function sessions(count: number, prefix = 's', participantId = 'p-1'): SessionRecord[] {
  return Array.from({ length: count }, (_, i) => {
    const n = count - 1 - i;
    const start = new Date(Date.UTC(2024, 0, 1) + n * 60_000).toISOString();
    return session(`${prefix}-${n}`, { participantId, startedAt: start, endedAt: start });
  });
}

const student = account('a-student', 'student', '13800138000');

describe('syncRecordsOnce', () => {
  it('does nothing without a server or an access token', async () => {
    for (const change of [{ server: '' }, { getToken: () => undefined }, { getToken: () => '' }, { getToken: async () => null }]) {
      const w = world([student], [participant()], sessions(3));
      const result = await syncRecordsOnce({ ...w.deps, ...change });
      expect(result).toEqual({ uploaded: 0, pending: 0, noPhone: 0, error: null });
      expect(w.deps.accounts).not.toHaveBeenCalled();
      expect(w.sent).toHaveLength(0);
    }
  });

  it('runs no pass before the agreement is accepted or while a round is on', async () => {
    for (const change of [{ consented: () => false }, { roundRunning: () => true }]) {
      const w = world([student], [participant()], sessions(3));
      const result = await syncRecordsOnce({ ...w.deps, ...change });
      expect(result).toEqual({ uploaded: 0, pending: 0, noPhone: 0, error: null });
      expect(w.deps.accounts).not.toHaveBeenCalled();
      expect(w.sent).toHaveLength(0);
    }
  });

  it('stops before the next package when a round starts during the pass', async () => {
    const w = world([student], [participant()], sessions(120));
    let round = false;
    const post = w.deps.post;
    const result = await syncRecordsOnce({
      ...w.deps,
      roundRunning: () => round,
      post: async (url, body) => {
        round = true;
        return post(url, body);
      },
    });
    expect(result).toEqual({ uploaded: 50, pending: 0, noPhone: 0, error: null });
    expect(w.sent).toHaveLength(1);
  });

  it('prunes accepted ids whose sessions are gone, but not when nothing could be read', async () => {
    const w = world([student], [participant()], sessions(2));
    w.storage.setItem(SYNCED_SESSIONS_KEY, '["gone-1","s-1","gone-2"]');
    await syncRecordsOnce(w.deps);
    expect(w.stored()).toEqual(['s-1', 's-0']);

    const empty = world([student], [participant()], []);
    empty.storage.setItem(SYNCED_SESSIONS_KEY, '["gone-1"]');
    await syncRecordsOnce(empty.deps);
    expect(empty.stored()).toEqual(['gone-1']);
  });

  it('sends 120 sessions in packages of 50, 50 and 20, newest first, and remembers them', async () => {
    const w = world([student], [participant()], sessions(120));
    const result = await syncRecordsOnce(w.deps);
    expect(result).toEqual({ uploaded: 120, pending: 0, noPhone: 0, error: null });
    const ids = w.sentIds();
    expect(ids.map((batch) => batch.length)).toEqual([50, 50, 20]);
    expect(ids.flat()).toEqual(sessions(120).map((s) => s.id));
    expect(w.stored()).toEqual(ids.flat());
    expect(w.deps.unsent).toHaveBeenCalledWith(['a-student'], expect.any(Function));
  });

  it('posts consent, the access token and the package as compact JSON', async () => {
    const w = world([student], [participant()], sessions(1));
    await syncRecordsOnce(w.deps);
    const [{ url, text, body }] = w.sent;
    expect(url).toBe(`${SERVER}/api/records/upload`);
    expect(Object.keys(body)).toEqual(['consent', 'accessToken', 'package']);
    expect(body.consent).toBe(true);
    expect(body.accessToken).toBe(TOKEN);
    expect(text).toBe(JSON.stringify(body));
    expect(text).toContain('节奏训练 · 切水果');
  });

  it('sends nothing twice, whichever account the stored ids came from', async () => {
    const w = world([student], [participant()], sessions(3));
    w.storage.setItem(SYNCED_SESSIONS_KEY, '["s-1"]');
    await syncRecordsOnce(w.deps);
    expect(w.sentIds()).toEqual([['s-2', 's-0']]);
    const again = await syncRecordsOnce(w.deps);
    expect(again).toEqual({ uploaded: 0, pending: 0, noPhone: 0, error: null });
    expect(w.sent).toHaveLength(1);
  });

  it('passes over participants without a student account with a phone, every pass', async () => {
    const accounts = [account('a-staff', 'staff', '13900139000'), account('a-nophone', 'student'), student];
    const participants = [
      participant({ id: 'p-staff', accountId: 'a-staff' }),
      participant({ id: 'p-nophone', accountId: 'a-nophone' }),
      participant({ id: 'p-orphan', accountId: 'a-gone' }),
      participant({ id: 'p-none', accountId: '' }),
      participant(),
    ];
    const all = [
      ...sessions(2, 'staff', 'p-staff'),
      ...sessions(3, 'nophone', 'p-nophone'),
      ...sessions(1, 'orphan', 'p-orphan'),
      ...sessions(1, 'none', 'p-none'),
      ...sessions(1),
    ];
    const w = world(accounts, participants, all);
    expect(await syncRecordsOnce(w.deps)).toEqual({ uploaded: 1, pending: 0, noPhone: 7, error: null });
    expect(await syncRecordsOnce(w.deps)).toEqual({ uploaded: 0, pending: 0, noPhone: 7, error: null });
    expect(w.sentIds()).toEqual([['s-0']]);
  });

  it('never sends quick experiences, other tasks or sessions of missing participants', async () => {
    const w = world([student], [participant()], [
      session('quick', { recordKind: 'quickExperience' }),
      session('reading', { task: 'readingSpeed' }),
      session('lost', { participantId: 'p-deleted' }),
      session('kept'),
    ]);
    expect(await syncRecordsOnce(w.deps)).toMatchObject({ uploaded: 1, noPhone: 0 });
    expect(w.sentIds()).toEqual([['kept']]);
  });

  it.each<[number, boolean]>([
    [200, true],
    [201, true],
    [204, true],
    [299, true],
    [199, false],
    [300, false],
    [404, false],
    [500, false],
  ])('status %i accepted: %s', async (status, accepted) => {
    const w = world([student], [participant()], sessions(2));
    w.replies.push({ status, body: '{"ok":false}' });
    const result = await syncRecordsOnce(w.deps);
    expect(result).toEqual(
      accepted
        ? { uploaded: 2, pending: 0, noPhone: 0, error: null }
        : { uploaded: 0, pending: 2, noPhone: 0, error: `服务器 ${status}` },
    );
    expect(w.stored()).toEqual(accepted ? ['s-1', 's-0'] : []);
  });

  it('goes on after a refused package and offers it again on the next pass', async () => {
    const w = world([student], [participant()], sessions(60));
    w.replies.push({ status: 500, body: '' });
    expect(await syncRecordsOnce(w.deps)).toEqual({ uploaded: 10, pending: 50, noPhone: 0, error: '服务器 500' });
    expect(await syncRecordsOnce(w.deps)).toEqual({ uploaded: 50, pending: 0, noPhone: 0, error: null });
    expect(w.sentIds().map((b) => b.length)).toEqual([50, 10, 50]);
    expect(new Set(w.stored()).size).toBe(60);
  });

  it.each([401, 403])('ends the pass after status %i', async (status) => {
    const w = world([student], [participant(), participant({ id: 'p-2' })], [...sessions(60), ...sessions(1, 'q', 'p-2')]);
    w.replies.push({ status, body: '' });
    expect(await syncRecordsOnce(w.deps)).toEqual({ uploaded: 0, pending: 50, noPhone: 0, error: `服务器 ${status}` });
    expect(w.sent).toHaveLength(1);
  });

  it('ends the pass without a response and retries everything on the next', async () => {
    const w = world([student], [participant(), participant({ id: 'p-2' })], [...sessions(2), ...sessions(1, 'q', 'p-2')]);
    w.replies.push(new TypeError('Failed to fetch'));
    expect(await syncRecordsOnce(w.deps)).toEqual({ uploaded: 0, pending: 2, noPhone: 0, error: '网络不可用' });
    expect(w.sent).toHaveLength(1);
    expect(await syncRecordsOnce(w.deps)).toEqual({ uploaded: 3, pending: 0, noPhone: 0, error: null });
  });

  it('treats ids that cannot be saved like no response', async () => {
    const w = world([student], [participant(), participant({ id: 'p-2' })], [...sessions(2), ...sessions(1, 'q', 'p-2')]);
    w.storage.setQuota(5);
    expect(await syncRecordsOnce(w.deps)).toEqual({ uploaded: 0, pending: 2, noPhone: 0, error: '网络不可用' });
    expect(w.sent).toHaveLength(1);
    w.storage.setQuota(Number.POSITIVE_INFINITY);
    await syncRecordsOnce(w.deps);
    expect(w.sentIds()).toEqual([['s-1', 's-0'], ['s-1', 's-0'], ['q-0']]);
  });

  it('skips a package that cannot be built and sends the others', async () => {
    const w = world(
      [student],
      [participant({ birthDate: '1850-01-01' }), participant({ id: 'p-2' })],
      [...sessions(2), ...sessions(1, 'q', 'p-2')],
    );
    expect(await syncRecordsOnce(w.deps)).toEqual({ uploaded: 1, pending: 0, noPhone: 0, error: '出生年份不正确。' });
    expect(w.sentIds()).toEqual([['q-0']]);
  });

  it('skips a student whose phone is no mainland mobile number', async () => {
    const w = world([account('a-student', 'student', '010-12345678')], [participant()], sessions(1));
    expect(await syncRecordsOnce(w.deps)).toEqual({
      uploaded: 0,
      pending: 0,
      noPhone: 0,
      error: '该学员还没有手机号，请先在「账号与数据」补手机号',
    });
    expect(w.sent).toHaveLength(0);
  });

  it('overwrites a malformed stored list with the accepted ids alone', async () => {
    const w = world([student], [participant()], sessions(2));
    w.storage.setItem(SYNCED_SESSIONS_KEY, 'not json');
    await syncRecordsOnce(w.deps);
    expect(w.storage.getItem(SYNCED_SESSIONS_KEY)).toBe('["s-1","s-0"]');
  });
});

describe('an upload pass while an account cannot be read', () => {
  it('forgets none of its sent ids, so its older sessions are not sent again once it reads', async () => {
    const other = account('a-other', 'student', '13900139001');
    const otherParticipant = participant({ id: 'p-b', accountId: other.id });
    const history = sessions(40, 'b', 'p-b');
    const files = new FakeTrainingFiles({
      'a-student': { sessions: sessions(1), meta: { participants: [participant()] } },
      'a-other': { sessions: history, meta: { participants: [otherParticipant] } },
    });
    let blocked = true;
    const blockable: TrainingFiles = {
      readAccount: (id) => (id === other.id && blocked ? Promise.reject('训练数据文件已损坏：无法解析') : files.readAccount(id)),
      appendSession: (id, session) => files.appendSession(id, session),
      writeMeta: (id, meta) => files.writeMeta(id, meta),
      replaceAccount: (id, all, meta, adopt) => files.replaceAccount(id, all, meta, adopt),
    };
    // What the page has of the blocked account: the recovery copy, its newest rounds only.
    const cache = new FakeStorage();
    cache.setItem(recoveryCacheKey(other.id), JSON.stringify({ ...emptyTrainingData(), participants: [otherParticipant], sessions: history.slice(0, 5) }));
    cache.setItem(recoveryCachePartialKey(other.id), '1');
    const store = createTrainingDataStore({ files: blockable, storage: () => cache, inShell: () => true });
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const w = world([student, other], [], []);
    w.deps.unsent = (ids, wanted) => store.loadUnsentSessions(ids, wanted);
    const sentBefore = ['s-0', ...history.map((s) => s.id)];
    w.storage.setItem(SYNCED_SESSIONS_KEY, JSON.stringify(sentBefore));

    expect(await syncRecordsOnce(w.deps)).toEqual({ uploaded: 0, pending: 0, noPhone: 0, error: null });
    expect(w.stored()).toEqual(sentBefore);
    blocked = false;
    expect(await syncRecordsOnce(w.deps)).toEqual({ uploaded: 0, pending: 0, noPhone: 0, error: null });
    expect(w.sent).toEqual([]);
    expect(w.stored()).toEqual(sentBefore);
    logged.mockRestore();
  });
});

describe('uploadUrl', () => {
  it.each([
    ['https://records.example', 'https://records.example/api/records/upload'],
    ['https://records.example/', 'https://records.example/api/records/upload'],
    ['https://records.example//', 'https://records.example//api/records/upload'],
    ['https://records.example/base/', 'https://records.example/base/api/records/upload'],
  ])('%s → %s', (server, url) => {
    expect(uploadUrl(server)).toBe(url);
  });
});
