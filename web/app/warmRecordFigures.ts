import type { SessionRecord } from '../records/trainingTypes';
import { warmBadgeFacts, warmBadgeTally } from './badges';
import { comparisonGroups, heroValue, historyDays, trendValue } from './resultAnalytics';

/** Longest stretch of work between two yields to the page. */
const SLICE_MS = 8;

/**
 * Works out every record's figures in short slices while the page is idle,
 * so the result view after a save compares the round with a long history
 * without holding the page up. Calls `done` at the end; returns a function
 * that stops the work.
 */
export function warmRecordFigures(records: SessionRecord[], done?: () => void): () => void {
  let next = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const slice = () => {
    const until = performance.now() + SLICE_MS;
    while (next < records.length && performance.now() < until) {
      trendValue(records[next]);
      heroValue(records[next]);
      warmBadgeFacts(records[next]);
      next += 1;
    }
    if (next < records.length) {
      timer = setTimeout(slice, 0);
      return;
    }
    // The history's tallies, which the result view after the next round starts from.
    warmBadgeTally(records);
    historyDays(records);
    comparisonGroups(records);
    done?.();
  };
  timer = setTimeout(slice, 0);
  return () => clearTimeout(timer);
}
