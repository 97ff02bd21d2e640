// The records view's totals of every participant of an account, kept beside
// its log: a records view adds the rounds saved since they were made (read
// from the digests after them) instead of reading every round's figures.
import { readTrainingCheckpoint, writeTrainingCheckpoint } from '../host/trainingCheckpoint';
import { readDigestsFrom } from '../records/trainingData';
import { isRhythmTaskOrLegacy } from './gameRegistry';
import type { HistoryFigures } from './historyFigures';
import { emptyTally, foldRound, type RecordsTally } from './recordsTally';
import { figuresFromStored, FIGURES_VERSION } from './storedFigures';
import { storedTally, tallyFromStored } from './storedRecordsTally';

/** Names how the totals are kept; a build that keeps them otherwise names a new one. */
export const RECORDS_VERSION = `records-1+${FIGURES_VERSION}`;

export interface CheckpointDeps {
  readCheckpoint(accountId: string, version: string): Promise<{ to: number; value: unknown } | null>;
  writeCheckpoint(accountId: string, version: string, logBytes: number, value: unknown): Promise<boolean>;
  readDigests(accountId: string, version: string, from?: number): Promise<{ digests: unknown[]; to: number } | null>;
}

const hostDeps: CheckpointDeps = {
  readCheckpoint: readTrainingCheckpoint,
  writeCheckpoint: writeTrainingCheckpoint,
  readDigests: readDigestsFrom,
};

/** The time zone local days and weeks were counted in. */
export function zoneName(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone || `UTC${-new Date().getTimezoneOffset()}`;
}

interface Totals {
  /** The last round folded, any participant's; null before the first. */
  lastId: string | null;
  tallies: Map<string, RecordsTally>;
}

function totalsFromStored(value: unknown): Totals | undefined {
  if (typeof value !== 'object' || value === null) return undefined;
  const { zone, lastId, participants } = value as Record<string, unknown>;
  if (zone !== zoneName() || !(lastId === null || typeof lastId === 'string') || !Array.isArray(participants)) return undefined;
  const tallies = new Map<string, RecordsTally>();
  for (const entry of participants) {
    const [id, stored] = Array.isArray(entry) ? entry : [];
    const tally = typeof id === 'string' ? tallyFromStored(stored) : undefined;
    if (!tally) return undefined;
    tallies.set(id as string, tally);
  }
  return { lastId, tallies };
}

function fold(totals: Totals, rounds: readonly HistoryFigures[]): void {
  for (const round of rounds) {
    totals.lastId = round.id;
    if (!isRhythmTaskOrLegacy(round.task)) continue;
    let tally = totals.tallies.get(round.participantId);
    if (!tally) {
      tally = emptyTally();
      totals.tallies.set(round.participantId, tally);
    }
    foldRound(tally, round);
  }
}

/** The totals and the log's length they cover, from those kept and the rounds since; nothing when only every round can give them. */
async function currentTotals(accountId: string, deps: CheckpointDeps): Promise<{ totals: Totals; to: number; changed: boolean } | undefined> {
  const kept = await deps.readCheckpoint(accountId, RECORDS_VERSION).catch(() => null);
  const totals = kept ? totalsFromStored(kept.value) : undefined;
  // Without a round folded, no digest marks where they end.
  if (kept && totals && totals.lastId !== null) {
    const since = await deps.readDigests(accountId, FIGURES_VERSION, kept.to);
    const rounds = since && figuresFromStored(since.digests);
    // The first is the last round the totals hold: else the log is not the one they were made of.
    if (since && rounds && rounds.length > 0 && rounds[0].id === totals.lastId) {
      fold(totals, rounds.slice(1));
      return { totals, to: since.to, changed: rounds.length > 1 };
    }
  }
  const all = await deps.readDigests(accountId, FIGURES_VERSION);
  const rounds = all && figuresFromStored(all.digests);
  if (!all || !rounds) return undefined;
  const fresh: Totals = { lastId: null, tallies: new Map() };
  fold(fresh, rounds);
  return { totals: fresh, to: all.to, changed: rounds.length > 0 };
}

/**
 * The participant's records-view totals, with the rounds saved since those
 * kept; kept anew when any were added. Nothing when the figures beside the
 * log do not cover it, or when the participant's rounds need the whole list.
 */
export async function loadRecordsTally(accountId: string, participantId: string, deps: CheckpointDeps = hostDeps): Promise<RecordsTally | undefined> {
  const current = await currentTotals(accountId, deps);
  if (!current) return undefined;
  const { totals, to, changed } = current;
  if (changed) {
    const value = { zone: zoneName(), lastId: totals.lastId, participants: [...totals.tallies].map(([id, t]) => [id, storedTally(t)]) };
    void deps.writeCheckpoint(accountId, RECORDS_VERSION, to, value).catch(() => undefined);
  }
  const tally = totals.tallies.get(participantId) ?? emptyTally();
  return tally.inexact ? undefined : tally;
}
