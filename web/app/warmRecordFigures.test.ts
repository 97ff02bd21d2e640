import { warmRecordFigures } from './warmRecordFigures';
import * as analytics from './resultAnalytics';
import { record } from '../records/testing/testRecords';
import { markCountIn, markRoundRunning } from '../lib/roundActivity';

describe('warmRecordFigures', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('works through the records in slices between which the page runs', () => {
    const records = Array.from({ length: 5 }, () => record());
    let clock = 0;
    vi.spyOn(performance, 'now').mockImplementation(() => clock);
    // Each record takes 3 ms: an 8 ms slice holds three.
    const trend = vi.spyOn(analytics, 'trendValue').mockImplementation(() => {
      clock += 3;
      return undefined;
    });
    const done = vi.fn();
    warmRecordFigures(records, done);
    expect(trend).not.toHaveBeenCalled();
    vi.advanceTimersToNextTimer();
    expect(trend).toHaveBeenCalledTimes(3);
    expect(done).not.toHaveBeenCalled();
    vi.advanceTimersToNextTimer();
    expect(trend).toHaveBeenCalledTimes(5);
    expect(done).toHaveBeenCalledOnce();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('stops when told', () => {
    const trend = vi.spyOn(analytics, 'trendValue');
    const stop = warmRecordFigures([record(), record()]);
    stop();
    vi.runAllTimers();
    expect(trend).not.toHaveBeenCalled();
  });

  it('runs no slice while a round plays, and goes on while one counts in or once it has ended', async () => {
    const trend = vi.spyOn(analytics, 'trendValue');
    const countIn = markCountIn();
    const endRound = markRoundRunning();
    const done = vi.fn();
    try {
      warmRecordFigures([record(), record()], done);
      await vi.runAllTimersAsync();
      expect(done).toHaveBeenCalledOnce();
      countIn();
      warmRecordFigures([record(), record()], done);
      await vi.runAllTimersAsync();
      expect(trend).toHaveBeenCalledTimes(2);
    } finally {
      endRound();
    }
    await vi.runAllTimersAsync();
    expect(trend).toHaveBeenCalledTimes(4);
    expect(done).toHaveBeenCalledTimes(2);
  });
});
