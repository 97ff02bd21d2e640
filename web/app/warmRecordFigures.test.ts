import { warmRecordFigures } from './warmRecordFigures';
import * as analytics from './resultAnalytics';
import * as badges from './badges';
import * as figures from './roundFigures';
import { record } from '../records/testing/testRecords';

describe('warmRecordFigures', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("works out each record's figures, then the history's, before it calls back", async () => {
    const records = [record(), record(), record()];
    const worked = vi.spyOn(figures, 'roundFigures');
    const groups = vi.spyOn(analytics, 'comparisonGroups');
    const tally = vi.spyOn(badges, 'warmBadgeTally');
    const done = vi.fn(() => {
      expect(worked.mock.calls.map(([r]) => r)).toEqual(records);
      const list = figures.figuresOfRecords(records);
      expect(groups).toHaveBeenCalledWith(list);
      expect(tally).toHaveBeenCalledWith(list);
    });
    warmRecordFigures(records, done);
    await vi.runAllTimersAsync();
    expect(done).toHaveBeenCalledOnce();
  });

  it('stops when told', () => {
    const worked = vi.spyOn(figures, 'roundFigures');
    const stop = warmRecordFigures([record(), record()]);
    stop();
    vi.runAllTimers();
    expect(worked).not.toHaveBeenCalled();
  });
});
