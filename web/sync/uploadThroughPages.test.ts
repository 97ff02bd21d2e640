// An upload pass that reads the log page by page sends exactly what one that
// reads every account whole sends, and leaves no account held in memory.
import { scoreRecord, uploadNameOf } from '../app/gameRegistry';
import type { Account } from '../accounts/authTypes';
import { installFakeHost, type FakeHost } from '../host/testing/fakeHost';
import { FakeStorage } from '../host/testing/fakeStorage';
import { FakeTrainingFiles } from '../host/testing/fakeTrainingFiles';
import { hostTrainingFiles } from '../host/trainingFiles';
import { readSessionPage } from '../host/trainingSessionPages';
import { recoveryCacheKey } from '../records/recoveryCache';
import { createTrainingDataStore, type TrainingDataStore } from '../records/trainingDataStore';
import { emptyTrainingData, type Participant, type SessionRecord } from '../records/trainingTypes';
import { syncRecordsOnce, type SyncDependencies } from './syncRecordsOnce';
import { createSyncedSessionStore, SYNCED_SESSIONS_KEY } from './syncedSessionStore';
import { account, participant, session } from './testing/fixtures';

interface AccountCase {
  account: Account;
  /** Newest first, as the log is read from its end; text stands for a damaged line. */
  log: Array<SessionRecord | string>;
  meta: Record<string, unknown> | null;
  /** What the browser's recovery copy holds. */
  cache?: { participants: Participant[]; sessions: SessionRecord[] };
}

interface Case {
  name: string;
  accounts: AccountCase[];
  sent?: string[];
  /** Sessions the pass sends (both ways alike). */
  uploaded: number;
  /** Read whole (no meta file to page by): still not held afterwards. */
  wholeRead?: boolean;
}

const minute = (n: number) => new Date(Date.UTC(2025, 0, 1) + n * 60_000).toISOString();

/** `count` sessions of a participant, newest first, `step` minutes apart from minute `from`. */
function rounds(prefix: string, participantId: string, count: number, from = 0, step = 1): SessionRecord[] {
  return Array.from({ length: count }, (_, i) => {
    const n = count - 1 - i;
    const at = minute(from + n * step);
    return session(`${prefix}-${n}`, { participantId, startedAt: at, endedAt: at });
  });
}

const studentA = account('a-1', 'student', '13800138000');
const studentB = account('a-2', 'student', '13900139000');
const noPhone = account('a-3', 'student');
const p1 = participant({ id: 'p-1', accountId: 'a-1' });
const p2 = participant({ id: 'p-2', accountId: 'a-1', name: '小红' });
const p3 = participant({ id: 'p-3', accountId: 'a-2', name: '小刚' });
const p4 = participant({ id: 'p-4', accountId: 'a-3', name: '小亮' });
const people = (...list: Participant[]) => ({ participants: list });

// Interleaved in time as two children take turns.
const twoChildren = [...rounds('x', 'p-1', 70, 0, 2), ...rounds('y', 'p-2', 60, 1, 2)].sort((a, b) => (a.startedAt < b.startedAt ? 1 : -1));

const cases: Case[] = [
  { name: 'an empty account', uploaded: 0, accounts: [{ account: studentA, log: [], meta: people(p1) }] },
  { name: 'one unsent session', uploaded: 1, accounts: [{ account: studentA, log: rounds('s', 'p-1', 1), meta: people(p1) }] },
  {
    name: 'many unsent over several participants and accounts', uploaded: 185,
    accounts: [
      { account: studentA, log: twoChildren, meta: people(p1, p2) },
      { account: studentB, log: rounds('z', 'p-3', 55, 30), meta: people(p3) },
      { account: noPhone, log: rounds('n', 'p-4', 3), meta: people(p4) },
    ],
  },
  {
    name: 'some already sent, some sent ids gone', uploaded: 3,
    accounts: [{ account: studentA, log: rounds('s', 'p-1', 80), meta: people(p1) }],
    sent: ['gone-1', ...rounds('s', 'p-1', 80).slice(3).map((s) => s.id), 'gone-2'],
  },
  {
    name: 'a damaged line', uploaded: 5,
    accounts: [{ account: studentA, log: [...rounds('s', 'p-1', 3, 10), '{"id":"torn', ...rounds('t', 'p-1', 2)], meta: people(p1) }],
    sent: ['gone-1'],
  },
  {
    name: 'sessions only the recovery cache holds', uploaded: 7,
    accounts: [
      {
        account: studentA,
        log: rounds('s', 'p-1', 4, 10),
        meta: people(p1),
        cache: { participants: [p1, p2], sessions: [...rounds('c', 'p-2', 2, 20), ...rounds('s', 'p-1', 4, 10), ...rounds('d', 'p-1', 2, 11)] },
      },
    ],
    sent: ['gone-1', 's-0'],
  },
  {
    name: 'other tasks, quick trials and a quick-trial participant', uploaded: 3,
    accounts: [
      {
        account: studentA,
        log: [
          session('reading', { task: 'readingSpeed', startedAt: minute(9) }),
          session('quick', { recordKind: 'quickExperience', startedAt: minute(8) }),
          session('guest', { participantId: 'q-1', startedAt: minute(7) }),
          session('lost', { participantId: 'p-gone', startedAt: minute(6) }),
          ...rounds('s', 'p-1', 3),
        ],
        meta: { ...people(p1), quickExperiences: [{ id: 'q-1' }] },
      },
    ],
    sent: ['gone-1', 'quick', 'reading'],
  },
  {
    name: 'legacy records: participants without defaults, rounds out of time order', uploaded: 5,
    accounts: [
      {
        account: studentA,
        log: [...rounds('old', 'p-1', 2, 0), ...rounds('new', 'p-1', 2, 50), session('bare', { recordKind: undefined, startedAt: minute(30), endedAt: minute(31) })],
        meta: { participants: [{ id: 'p-1', name: '小明', birthYear: 2014, createdAt: minute(0) }], neckSessions: [] },
      },
    ],
  },
  {
    name: 'an account without a meta file', uploaded: 3,
    accounts: [{ account: studentA, log: rounds('s', 'p-1', 2), meta: null, cache: { participants: [p1], sessions: rounds('c', 'p-1', 1, 5) } }],
    wholeRead: true,
  },
];

interface Pass {
  sent: unknown[];
  stored: string[];
  result: Awaited<ReturnType<typeof syncRecordsOnce>>;
  store: TrainingDataStore;
  host: FakeHost;
}

/** One pass over fresh files; `paged` gives the store the host's pages. */
async function pass(c: Case, paged: boolean): Promise<Pass> {
  const files = new FakeTrainingFiles();
  const storage = new FakeStorage();
  for (const { account: a, log, meta, cache } of c.accounts) {
    files.accounts.set(a.id, { lines: [...log].reverse().map((s) => (typeof s === 'string' ? s : JSON.stringify(s))), meta });
    if (cache) storage.setItem(recoveryCacheKey(a.id), JSON.stringify({ ...emptyTrainingData(), ...cache }));
  }
  if (c.sent) storage.setItem(SYNCED_SESSIONS_KEY, JSON.stringify(c.sent));
  const host = installFakeHost();
  files.install(host);
  const store = createTrainingDataStore({
    files: hostTrainingFiles,
    storage: () => storage,
    inShell: () => true,
    pages: paged ? { readPage: readSessionPage } : undefined,
  });
  const sent: unknown[] = [];
  const deps: SyncDependencies = {
    server: 'https://records.example',
    appVersion: '0.159.0',
    consented: () => true,
    roundRunning: () => false,
    getToken: () => 'token',
    accounts: async () => c.accounts.map((a) => a.account),
    unsent: (ids, wanted) => store.loadUnsentSessions(ids, wanted),
    taskName: uploadNameOf,
    score: scoreRecord,
    synced: createSyncedSessionStore(() => storage),
    post: async (_url, body) => {
      sent.push(JSON.parse(body));
      return { status: 200, body: '' };
    },
  };
  const result = await syncRecordsOnce(deps);
  return { sent, stored: JSON.parse(storage.getItem(SYNCED_SESSIONS_KEY) ?? '[]') as string[], result, store, host };
}

describe('an upload pass through the log pages', () => {
  let hosts: FakeHost[] = [];
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-01-01T00:00:00.000Z'));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => {
    for (const host of hosts) host.uninstall();
    hosts = [];
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it.each(cases)('sends what the whole read sends and holds nothing: $name', async (c) => {
    const whole = await pass(c, false);
    whole.host.uninstall();
    const paged = await pass(c, true);
    hosts.push(paged.host);

    expect(whole.result).toMatchObject({ uploaded: c.uploaded, error: null });
    expect(paged.sent).toEqual(whole.sent);
    expect(paged.result).toEqual(whole.result);
    expect(paged.stored).toEqual(whole.stored);
    expect(paged.store.heldAccounts()).toEqual([]);
    expect(paged.host.callsOf('read_training_account').length > 0).toBe(c.wholeRead === true);
    // The whole read, by contrast, holds every account it read.
    expect(whole.store.heldAccounts()).toEqual(c.accounts.map((a) => a.account.id));
  });

  it('reads only the pages that hold the few unsent sessions of a long history', async () => {
    const long = rounds('s', 'p-1', 3000);
    const c: Case = { name: 'long', uploaded: 2, accounts: [{ account: studentA, log: long, meta: people(p1) }], sent: long.slice(2).map((s) => s.id) };
    const paged = await pass(c, true);
    hosts.push(paged.host);
    expect(paged.result).toEqual({ uploaded: 2, pending: 0, noPhone: 0, error: null });
    const wholePages = paged.host.argsOf('read_training_sessions').filter((args) => !(args as { fields?: unknown }).fields);
    expect(wholePages).toHaveLength(1);
  });
});
