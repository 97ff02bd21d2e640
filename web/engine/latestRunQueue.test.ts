import { LatestRunQueue } from './latestRunQueue';
import { deferred, type Deferred } from '../lib/testing/deferred';

describe('LatestRunQueue', () => {
  it('runs one request at a time, replaces a waiting one and drops superseded outcomes', async () => {
    const started: Array<{ request: string; answer: Deferred<void>; isCurrent: () => boolean }> = [];
    const queue = new LatestRunQueue<string>((request, isCurrent) => {
      const answer = deferred<void>();
      started.push({ request, answer, isCurrent });
      return answer.promise;
    });
    queue.request('mount');
    queue.request('scan-1');
    queue.request('scan-2');
    expect(started.map((s) => s.request)).toEqual(['mount']);
    expect(started[0].isCurrent()).toBe(false);
    started[0].answer.resolve();
    await Promise.resolve();
    await Promise.resolve();
    expect(started.map((s) => s.request)).toEqual(['mount', 'scan-2']);
    expect(started[1].isCurrent()).toBe(true);
    queue.dispose();
    expect(started[1].isCurrent()).toBe(false);
  });

  it('keeps going after a failed run', async () => {
    const runs: string[] = [];
    const queue = new LatestRunQueue<string>(async (request) => {
      runs.push(request);
      if (request === 'a') throw new Error('x');
    });
    queue.request('a');
    queue.request('b');
    await new Promise((ok) => setTimeout(ok, 0));
    expect(runs).toEqual(['a', 'b']);
  });
});
