import { warmRecordFigures } from './warmRecordFigures';
import * as analytics from './resultAnalytics';
import { record } from '../records/testing/testRecords';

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
});
