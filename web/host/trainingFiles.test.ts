import { markRoundRunning } from '../lib/roundActivity';
import { hostTrainingFiles, READ_PAGE_BYTES } from './trainingFiles';
import { installFakeHost, type FakeHost } from './testing/fakeHost';

type PageArgs = { accountId: string; pageBytes?: number; fromByte?: number; fromLine?: number };

// A host whose log of `count` sessions answers two sessions a page, newest first inside each page.
function pagedHost(count: number, tornOnPage?: number, setAsideOnPages: number[] = []): FakeHost {
  const ids = Array.from({ length: count }, (_, i) => ({ id: `s-${i + 1}` }));
  return installFakeHost({
    read_training_account: (args) => {
      const { fromByte = 0, fromLine = 1, pageBytes } = args as PageArgs;
      expect(pageBytes).toBe(READ_PAGE_BYTES);
      const slice = ids.slice(fromByte, fromByte + 2);
      const next = fromByte + 2 < count ? fromByte + 2 : null;
      return {
        exists: count > 0,
        sessions: [...slice].reverse(),
        meta: fromByte === 0 ? { participants: [] } : null,
        tornLineDropped: tornOnPage === fromByte / 2,
        setAside: setAsideOnPages.includes(fromByte / 2) ? { file: `/d/sessions.damaged-${fromByte}.jsonl`, lines: [{ line: fromLine, startedAt: null }] } : null,
        legacy: null,
        legacyDamaged: false,
        nextByte: next,
        nextLine: next === null ? null : fromLine + 2,
        // Grows page by page, as a log appended to during the read would.
        logBytes: 1000 + fromByte,
      };
    },
  });
}

describe('hostTrainingFiles.readAccount', () => {
  let host: FakeHost | undefined;
  afterEach(() => host?.uninstall());

  it.each([
    ['an empty log', 0, 1],
    ['a single page', 2, 1],
    ['several pages with a short last one', 5, 3],
  ])('assembles %s newest first from its pages', async (_label, count, calls) => {
    host = pagedHost(count);
    const account = await hostTrainingFiles.readAccount('acc');
    expect(account.sessions).toEqual(Array.from({ length: count }, (_, i) => ({ id: `s-${count - i}` })));
    expect(account.meta).toEqual({ participants: [] });
    expect(account).not.toHaveProperty('nextByte');
    expect(host.callsOf('read_training_account').map((c) => (c.args as PageArgs).fromByte)).toEqual(
      [undefined, 2, 4].slice(0, calls),
    );
  });

  it('hands each page on only once the next one is asked for', async () => {
    host = pagedHost(5);
    const seen: Array<{ ids: unknown[]; asked: number }> = [];
    await hostTrainingFiles.readAccount('acc', (sessions) =>
      seen.push({ ids: sessions.map((s) => (s as { id: string }).id), asked: host!.callsOf('read_training_account').length }),
    );
    expect(seen).toEqual([
      { ids: ['s-2', 's-1'], asked: 2 },
      { ids: ['s-4', 's-3'], asked: 3 },
      { ids: ['s-5'], asked: 3 },
    ]);
  });

  it('asks for no further page while a round is running, and goes on once it has ended', async () => {
    host = pagedHost(7);
    const endRound = markRoundRunning();
    const asked = () => host!.callsOf('read_training_account').length;
    let done = false;
    try {
      const read = hostTrainingFiles.readAccount('acc').then((account) => {
        done = true;
        return account;
      });
      // The page after the one in hand was already asked for; no further one is.
      await vi.waitFor(() => expect(asked()).toBe(2));
      await new Promise((settle) => setTimeout(settle, 0));
      expect(asked()).toBe(2);
      expect(done).toBe(false);
      endRound();
      expect((await read).sessions).toHaveLength(7);
      expect(asked()).toBe(4);
    } finally {
      endRound();
    }
  });

  it.each([
    ['a single page', 2, 1000],
    ['the last of several pages', 5, 1004],
  ])("answers the log's length as %s found it", async (_label, count, logBytes) => {
    host = pagedHost(count);
    expect((await hostTrainingFiles.readAccount('acc')).logBytes).toBe(logBytes);
  });

  it('reports a torn line dropped on a later page', async () => {
    host = pagedHost(5, 2);
    expect((await hostTrainingFiles.readAccount('acc')).tornLineDropped).toBe(true);
  });

  it.each([
    ['none', [], null],
    ['on the first page', [0], { file: '/d/sessions.damaged-0.jsonl', lines: [{ line: 1, startedAt: null }] }],
    [
      'on two pages',
      [1, 2],
      {
        file: '/d/sessions.damaged-4.jsonl',
        lines: [
          { line: 3, startedAt: null },
          { line: 5, startedAt: null },
        ],
      },
    ],
  ])('gathers the damaged lines set aside: %s', async (_label, pages, expected) => {
    host = pagedHost(5, undefined, pages);
    expect((await hostTrainingFiles.readAccount('acc')).setAside).toEqual(expected);
  });

  it('passes on a failed page', async () => {
    host = installFakeHost({
      read_training_account: (args) => {
        if ((args as PageArgs).fromByte) throw '训练记录文件已损坏：第 3 行无法读取';
        return { exists: true, sessions: [], meta: null, tornLineDropped: false, legacy: null, legacyDamaged: false, nextByte: 10, nextLine: 3 };
      },
    });
    await expect(hostTrainingFiles.readAccount('acc')).rejects.toBe('训练记录文件已损坏：第 3 行无法读取');
  });
});

describe('hostTrainingFiles.appendSession', () => {
  let host: FakeHost | undefined;
  afterEach(() => host?.uninstall());

  it.each([
    ['without a digest', undefined, { accountId: 'acc', session: { id: 's-1' } }],
    [
      'with its digest',
      { version: 'v1', value: { of: 's-1' } },
      { accountId: 'acc', session: { id: 's-1' }, digest: { of: 's-1' }, digestVersion: 'v1' },
    ],
  ])('sends the session %s and answers the log’s new length', async (_label, digest, args) => {
    host = installFakeHost().handle('append_training_session', { verified: true, tornLineDropped: false, logBytes: 120 });
    expect(await hostTrainingFiles.appendSession('acc', { id: 's-1' }, digest)).toBe(120);
    expect(host.argsOf('append_training_session')).toEqual([args]);
  });
});
