import { inIdleSlices } from '../lib/idleSlices';
import type { SessionRecord } from '../records/trainingTypes';
import { warmBadgeTally } from './badges';
import { recordDayStart } from './calendar';
import { comparisonGroups, historyDays } from './resultAnalytics';
import { figuresOfRecords, roundFigures } from './roundFigures';

/**
 * Works out every record's figures in slices while the page is idle, so the
 * result view after a save compares the round with a long history without
 * holding the page up. Calls `done` at the end; returns a function that stops
 * the work.
 */
export function warmRecordFigures(records: SessionRecord[], done?: () => void): () => void {
  return inIdleSlices(
    records.length,
    (i) => recordDayStart(roundFigures(records[i])),
    () => {
      // The history's tallies, which the result view after the next round starts from.
      const figures = figuresOfRecords(records);
      warmBadgeTally(figures);
      historyDays(figures);
      comparisonGroups(figures);
      done?.();
    },
  );
}
