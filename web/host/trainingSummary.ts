import type { StoredSummary } from './hostShapes';
import { invoke } from './invoke';

// The host's running totals of an account's session log: what home shows of
// each participant, and the account's meta file, without reading the log.

export type { StoredSummary, SummaryFigures } from './hostShapes';

export function readTrainingSummary(accountId: string): Promise<StoredSummary> {
  return invoke('read_training_summary', { accountId });
}
