import { inIdleSlices } from './idleSlices';
import { markCountIn, markRoundRunning } from './roundActivity';

describe('inIdleSlices', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('works through the steps in slices between which the page runs', () => {
    let clock = 0;
    vi.spyOn(performance, 'now').mockImplementation(() => clock);
    // Each step takes 3 ms: an 8 ms slice holds three.
    const step = vi.fn((_index: number) => {
      clock += 3;
    });
    const done = vi.fn();
    inIdleSlices(5, step, done);
    expect(step).not.toHaveBeenCalled();
    vi.advanceTimersToNextTimer();
    expect(step.mock.calls.map(([i]) => i)).toEqual([0, 1, 2]);
    expect(done).not.toHaveBeenCalled();
    vi.advanceTimersToNextTimer();
    expect(step.mock.calls.map(([i]) => i)).toEqual([0, 1, 2, 3, 4]);
    expect(done).toHaveBeenCalledOnce();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('stops when told', () => {
    const step = vi.fn();
    const done = vi.fn();
    const stop = inIdleSlices(2, step, done);
    stop();
    vi.runAllTimers();
    expect(step).not.toHaveBeenCalled();
    expect(done).not.toHaveBeenCalled();
  });

  it('runs no slice while a round plays, and goes on while one counts in or once it has ended', async () => {
    const step = vi.fn();
    const countIn = markCountIn();
    const endRound = markRoundRunning();
    const done = vi.fn();
    try {
      inIdleSlices(2, step, done);
      await vi.runAllTimersAsync();
      expect(done).toHaveBeenCalledOnce();
      countIn();
      inIdleSlices(2, step, done);
      await vi.runAllTimersAsync();
      expect(step).toHaveBeenCalledTimes(2);
    } finally {
      endRound();
    }
    await vi.runAllTimersAsync();
    expect(step).toHaveBeenCalledTimes(4);
    expect(done).toHaveBeenCalledTimes(2);
  });
});
