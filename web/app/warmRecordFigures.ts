import { isRoundRunning, whenNoRound } from '../lib/roundActivity';
import type { SessionRecord } from '../records/trainingTypes';
import { warmBadgeFacts, warmBadgeTally } from './badges';
import { comparisonGroups, heroValue, historyDays, trendValue } from './resultAnalytics';

/** Longest stretch of work between two yields to the page. */
const SLICE_MS = 8;

/**
 * Works out every record's figures in short slices while the page is idle,
 * so the result view after a save compares the round with a long history
 * without holding the page up. No slice runs while a round plays (a round's
 * count-in leaves room for them). Calls `done` at the end; returns a function
 * that stops the work.
 */
export function warmRecordFigures(records: SessionRecord[], done?: () => void): () => void {
  let next = 0;
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const schedule = () => {
    if (!isRoundRunning()) timer = setTimeout(slice, 0);
    else
      void whenNoRound().then(() => {
        if (!stopped) schedule();
      });
  };
  const slice = () => {
    if (isRoundRunning()) {
      schedule();
      return;
    }
    const until = performance.now() + SLICE_MS;
    while (next < records.length && performance.now() < until) {
      trendValue(records[next]);
      heroValue(records[next]);
      warmBadgeFacts(records[next]);
      next += 1;
    }
    if (next < records.length) {
      schedule();
      return;
    }
    // The history's tallies, which the result view after the next round starts from.
    warmBadgeTally(records);
    historyDays(records);
    comparisonGroups(records);
    done?.();
  };
  schedule();
  return () => {
    stopped = true;
    clearTimeout(timer);
  };
}
