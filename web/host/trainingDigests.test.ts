import { markRoundRunning } from '../lib/roundActivity';
import { FakeTrainingFiles } from './testing/fakeTrainingFiles';
import { installFakeHost, type FakeHost } from './testing/fakeHost';
import { hostTrainingFiles } from './trainingFiles';
import { readTrainingDigests, readTrainingDigestsFrom, writeTrainingDigests } from './trainingDigests';

let host: FakeHost | undefined;
afterEach(() => host?.uninstall());

describe('readTrainingDigests and writeTrainingDigests', () => {
  it('read what the host answers, a part at a time', async () => {
    const all = Array.from({ length: 4500 }, (_, i) => ({ of: `s-${i}` }));
    host = installFakeHost().handle('read_training_digests', (args) => {
      const { skip, count } = args as { skip: number; count: number };
      return { digests: all.slice(skip, skip + count), to: 900, total: all.length };
    });
    expect(await readTrainingDigests('acc', 'v3')).toEqual(all);
    expect(host.argsOf('read_training_digests')).toEqual([0, 2000, 4000].map((skip) => ({ accountId: 'acc', version: 'v3', skip, count: 2000 })));
  });

  // Each answer as the host would give it to the part asked for, over a file that changes between them.
  it.each<[string, Array<{ digests: unknown[] | null; to?: number; total?: number }>, { digests: unknown[]; to: number } | null]>([
    ['none', [{ digests: null }], null],
    ['an empty file', [{ digests: [], to: 0, total: 0 }], { digests: [], to: 0 }],
    ['rounds saved between the parts', [{ digests: Array(2000).fill(1), to: 50, total: 2001 }, { digests: [2, 3], to: 70, total: 2002 }], { digests: [...Array(2000).fill(1), 2, 3], to: 70 }],
    ['a file made anew between the parts', [{ digests: Array(2000).fill(1), to: 50, total: 2001 }, { digests: [2], to: 40, total: 2001 }], null],
    ['a file gone between the parts', [{ digests: Array(2000).fill(1), to: 50, total: 2001 }, { digests: null }], null],
    ['a file that holds fewer than it said', [{ digests: Array(2000).fill(1), to: 50, total: 2001 }, { digests: [], to: 50, total: 2001 }], null],
  ])('read %s', async (_label, answers, expected) => {
    const left = [...answers];
    host = installFakeHost().handle('read_training_digests', () => left.shift());
    expect(await readTrainingDigestsFrom('acc', 'v3')).toEqual(expected);
    expect(left).toEqual([]);
  });

  it('ask for no part while a round plays', async () => {
    host = installFakeHost().handle('read_training_digests', { digests: [{ of: 's-1' }], to: 30, total: 1 });
    const roundEnds = markRoundRunning();
    const read = readTrainingDigests('acc', 'v3');
    await new Promise((done) => setTimeout(done, 10));
    expect(host.argsOf('read_training_digests')).toEqual([]);
    roundEnds();
    expect(await read).toEqual([{ of: 's-1' }]);
  });

  it('read those since a length in one answer', async () => {
    host = installFakeHost().handle('read_training_digests', { digests: [{ of: 's-2' }], to: 90 });
    expect(await readTrainingDigestsFrom('acc', 'v3', 60)).toEqual({ digests: [{ of: 's-2' }], to: 90 });
    expect(host.argsOf('read_training_digests')).toEqual([{ accountId: 'acc', version: 'v3', from: 60 }]);
  });

  it.each([true, false])('write and tell whether the host wrote (%s)', async (written) => {
    host = installFakeHost().handle('write_training_digests', { written });
    expect(await writeTrainingDigests('acc', 'v3', 120, [{ of: 's-1' }])).toBe(written);
    expect(host.argsOf('write_training_digests')).toEqual([{ accountId: 'acc', version: 'v3', logBytes: 120, digests: [{ of: 's-1' }] }]);
  });

  it("pass on the host's refusal", async () => {
    const refuse = () => {
      throw '训练摘要格式无效';
    };
    host = installFakeHost({ read_training_digests: refuse, write_training_digests: refuse });
    await expect(readTrainingDigests('acc', 'v3')).rejects.toBe('训练摘要格式无效');
    await expect(writeTrainingDigests('acc', 'v3', 0, [1])).rejects.toBe('训练摘要格式无效');
  });
});

// The fake host keeps digests as the host does, seen through the page's own calls.
describe('digests kept by the fake training files', () => {
  const start = async () => {
    const files = new FakeTrainingFiles({ acc: { sessions: [{ id: 's-1' }], meta: {} } });
    host = installFakeHost();
    files.install(host);
    const { logBytes } = await hostTrainingFiles.readAccount('acc');
    expect(await writeTrainingDigests('acc', 'v1', logBytes!, [{ of: 's-1' }])).toBe(true);
    return files;
  };

  it.each<[string, (files: FakeTrainingFiles) => Promise<unknown>, unknown[] | null]>([
    ['cover the log they were written for', async () => undefined, [{ of: 's-1' }]],
    [
      'follow an append that brings its digest',
      () => hostTrainingFiles.appendSession('acc', { id: 's-2' }, { version: 'v1', value: { of: 's-2' } }),
      [{ of: 's-1' }, { of: 's-2' }],
    ],
    ['fall behind an append with a digest of other code', () => hostTrainingFiles.appendSession('acc', { id: 's-2' }, { version: 'v2', value: { of: 's-2' } }), null],
    ['fall behind an append without one', () => hostTrainingFiles.appendSession('acc', { id: 's-2' }), null],
    [
      'stay behind once behind',
      async () => {
        await hostTrainingFiles.appendSession('acc', { id: 's-2' });
        await hostTrainingFiles.appendSession('acc', { id: 's-3' }, { version: 'v1', value: { of: 's-3' } });
      },
      null,
    ],
    // Both rewrites leave a log as long as the one the digests covered.
    ['go with a replaced account', () => hostTrainingFiles.replaceAccount('acc', [{ id: 's-9' }], {}), null],
    [
      'go with damaged lines set aside',
      (files) => {
        files.accounts.get('acc')!.lines.push('not json');
        return hostTrainingFiles.readAccount('acc');
      },
      null,
    ],
  ])('%s', async (_label, change, expected) => {
    const files = await start();
    await change(files);
    expect(await readTrainingDigests('acc', 'v1')).toEqual(expected);
  });

  it('are not written for a log of another length, and read as none in another version', async () => {
    await start();
    expect(await writeTrainingDigests('acc', 'v1', 0, [{ of: 'other' }])).toBe(false);
    expect(await writeTrainingDigests('acc', 'v1', 2, [{ of: 'other' }])).toBe(false);
    expect(await readTrainingDigests('acc', 'v2')).toBeNull();
    expect(await readTrainingDigests('acc', 'v1')).toEqual([{ of: 's-1' }]);
  });
});
