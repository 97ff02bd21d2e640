import { invoke } from './invoke';

// The host's running totals of an account's session log: what home shows of
// each participant, and the account's meta file, without reading the log.

/** Home's figures of one participant, as the page computes them over the whole history. */
export interface SummaryFigures {
  rounds: number;
  accuracy: number;
  tappedCount: number;
  medianAbsoluteError: number;
  tendency: string;
}

export interface StoredSummary {
  /** False while the totals do not cover the log as it is (the host is rebuilding them). */
  current: boolean;
  /** By participant id; null where the page's own count must decide. */
  figures?: Record<string, SummaryFigures | null>;
  meta?: Record<string, unknown> | null;
}

export function readTrainingSummary(accountId: string): Promise<StoredSummary> {
  return invoke<StoredSummary>('read_training_summary', { accountId });
}
