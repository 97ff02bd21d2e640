import { errorText, runUpdate, updateProgressPercent, type UpdateProgressEvent } from './runUpdate';

const later = <T,>(ms: number, value: T, fail = false) =>
  new Promise<T>((ok, no) => setTimeout(() => (fail ? no(value) : ok(value)), ms));

describe('runUpdate', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  async function settle<T>(promise: Promise<T>, ms: number) {
    let result: T | undefined;
    let done = false;
    void promise.then((r) => {
      result = r;
      done = true;
    });
    await vi.advanceTimersByTimeAsync(ms);
    return { result, done };
  }

  it('gives "none" when the check answers null after 200 ms, and clears its timer', async () => {
    const install = vi.fn();
    const early = await settle(runUpdate({ check: () => later(200, null), install }), 199);
    expect(early.done).toBe(false);
    const run = runUpdate({ check: () => later(200, null), install });
    const { result } = await settle(run, 200);
    expect(result).toEqual({ outcome: 'none' });
    expect(install).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(200);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('gives "timeout" at 5 s when the check answers after 6 s, and ignores the late answer', async () => {
    const install = vi.fn();
    const onUpdating = vi.fn();
    const first = await settle(runUpdate({ check: () => later(6000, { version: '1.0.0' }), install, onUpdating }), 4999);
    expect(first.done).toBe(false);
    const { result } = await settle(runUpdate({ check: () => later(6000, { version: '1.0.0' }), install, onUpdating }), 5000);
    expect(result).toEqual({ outcome: 'timeout' });
    await vi.advanceTimersByTimeAsync(2000);
    expect(onUpdating).not.toHaveBeenCalled();
    expect(install).not.toHaveBeenCalled();
  });

  it.each([
    ['a host text', '本构建未启用自动更新', '本构建未启用自动更新'],
    ['an Error', new Error('bridge down'), 'bridge down'],
    ['anything else', 42, '未知错误'],
  ])('gives "check-failed" for %s', async (_label, failure, error) => {
    const { result } = await settle(runUpdate({ check: () => later(10, failure, true), install: vi.fn() }), 10);
    expect(result).toEqual({ outcome: 'check-failed', error });
    expect(vi.getTimerCount()).toBe(0);
  });

  it('gives "check-failed" when the check throws at once', async () => {
    const check = () => {
      throw '软件标识无效';
    };
    await expect(runUpdate({ check, install: vi.fn() })).resolves.toEqual({ outcome: 'check-failed', error: '软件标识无效' });
  });

  it.each([[{ version: 2 }], [{}], [false], [undefined]])('gives "none" for the answer %j', async (answer) => {
    const install = vi.fn();
    await expect(runUpdate({ check: async () => answer, install })).resolves.toEqual({ outcome: 'none' });
    expect(install).not.toHaveBeenCalled();
  });

  it('installs a found update, reporting progress, with no time limit of its own', async () => {
    const events: UpdateProgressEvent[] = [
      { event: 'started', contentLength: 8 },
      { event: 'progress', downloaded: 3, contentLength: 8 },
      { event: 'progress', downloaded: 8, contentLength: 8 },
      { event: 'finished' },
    ];
    const percents: Array<number | null> = [];
    const onUpdating = vi.fn();
    const run = runUpdate({
      check: async () => ({ version: '0.160.0', currentVersion: '0.159.0', notes: null }),
      install: async (onMessage) => {
        for (const e of events) onMessage(e);
        await later(20_000, null);
      },
      onUpdating,
      onProgress: (p) => percents.push(p.percent),
    });
    const { result } = await settle(run, 20_000);
    expect(onUpdating).toHaveBeenCalledWith({ version: '0.160.0', currentVersion: '0.159.0', notes: null });
    expect(percents).toEqual([0, 38, 100, 100]);
    expect(result).toEqual({ outcome: 'installed', version: '0.160.0' });
  });

  it('gives "install-failed" with the version and the text', async () => {
    const run = runUpdate({
      check: async () => ({ version: '0.160.0' }),
      install: () => Promise.reject('signature mismatch'),
    });
    await expect(run).resolves.toEqual({ outcome: 'install-failed', version: '0.160.0', error: 'signature mismatch' });
  });
});

describe('updateProgressPercent', () => {
  it.each<[UpdateProgressEvent | undefined, number, number | null, number | null]>([
    [{ event: 'started', contentLength: 8 }, 0, 8, 0],
    [{ event: 'progress', downloaded: 3, contentLength: 8 }, 3, 8, 38],
    [{ event: 'progress', downloaded: 1, contentLength: 8 }, 1, 8, 13],
    [{ event: 'progress', downloaded: 9, contentLength: 8 }, 9, 8, 100],
    [{ event: 'progress', downloaded: 5 }, 5, null, null],
    [{ event: 'progress', downloaded: 5, contentLength: 0 }, 5, null, null],
    [{ event: 'progress', downloaded: null, contentLength: null }, 0, null, null],
    [{ event: 'finished' }, 0, null, 100],
    [undefined, 0, null, null],
  ])('%j', (message, downloaded, contentLength, percent) => {
    expect(updateProgressPercent(message)).toEqual({ downloaded, contentLength, percent });
  });
});

describe('errorText', () => {
  it.each([[new Error('x'), 'x'], ['y', 'y'], [null, '未知错误'], [{ message: 'z' }, '未知错误']])('%j → %j', (value, text) => {
    expect(errorText(value)).toBe(text);
  });
});
