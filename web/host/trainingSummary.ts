import type { StoredSummary } from './hostShapes';
import { invoke } from './invoke';

// The host's running totals of an account's session log: what home shows of
// each participant, and the account's meta file, without reading the log.

export type { StoredSummary, SummaryFigures } from './hostShapes';

export function readTrainingSummary(accountId: string): Promise<StoredSummary> {
  return invoke('read_training_summary', { accountId });
}

/** How often a start asks again while the host rebuilds a summary. */
const REBUILD_POLL_MS = 100;

const pauseFor = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

/**
 * The summary once a rebuild the host is running for it has ended, so a start
 * waits for that rather than reads the whole log itself. As first answered
 * when no rebuild runs; not current when the rebuild could not make it so.
 */
export async function readSettledSummary(accountId: string, read = readTrainingSummary, pause = pauseFor): Promise<StoredSummary> {
  let summary = await read(accountId);
  const before = summary.rebuildsEnded;
  if (summary.current || summary.rebuilding !== true || typeof before !== 'number') return summary;
  for (;;) {
    await pause(REBUILD_POLL_MS);
    summary = await read(accountId);
    if (summary.current || !(typeof summary.rebuildsEnded === 'number' && summary.rebuildsEnded <= before)) return summary;
  }
}
