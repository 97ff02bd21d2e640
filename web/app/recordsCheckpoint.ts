// The records view's totals of every participant of an account, kept beside
// its log: a records view adds the rounds saved since they were made (read
// from the digests after them) instead of reading every round's figures.
import { readTrainingCheckpoint, writeTrainingCheckpoint } from '../host/trainingCheckpoint';
import { atOnce, betweenOtherWork, type Each } from '../lib/idleSlices';
import { whenNoRound } from '../lib/roundActivity';
import { readDigestsFrom } from '../records/trainingData';
import { isRhythmTaskOrLegacy } from './gameRegistry';
import type { HistoryFigures } from './historyFigures';
import { emptyTally, foldRound, type RecordsTally } from './recordsTally';
import { figuresFromStored, FIGURES_VERSION, takeStoredFigures } from './storedFigures';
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

function foldOne(totals: Totals, round: HistoryFigures): void {
  totals.lastId = round.id;
  if (!isRhythmTaskOrLegacy(round.task)) return;
  let tally = totals.tallies.get(round.participantId);
  if (!tally) {
    tally = emptyTally();
    totals.tallies.set(round.participantId, tally);
  }
  foldRound(tally, round);
}

/** Totals of every round's stored figures; nothing when one cannot be read. */
async function totalsOfEvery(stored: readonly unknown[], each: Each): Promise<Totals | undefined> {
  const totals: Totals = { lastId: null, tallies: new Map() };
  return (await takeStoredFigures(stored, (round) => foldOne(totals, round), each)) ? totals : undefined;
}

/** The totals and the log's length they cover, from those kept and the rounds since; nothing when only every round can give them. */
async function currentTotals(accountId: string, deps: CheckpointDeps, each: Each): Promise<CurrentTotals | undefined> {
  const kept = await deps.readCheckpoint(accountId, RECORDS_VERSION).catch(() => null);
  const totals = kept ? totalsFromStored(kept.value) : undefined;
  // Without a round folded, no digest marks where they end.
  if (kept && totals && totals.lastId !== null) {
    const since = await deps.readDigests(accountId, FIGURES_VERSION, kept.to);
    const rounds = since && figuresFromStored(since.digests);
    // The first is the last round the totals hold: else the log is not the one they were made of.
    if (since && rounds && rounds.length > 0 && rounds[0].id === totals.lastId) {
      for (const round of rounds.slice(1)) foldOne(totals, round);
      return { totals, to: since.to, changed: rounds.length > 1 };
    }
  }
  const all = await deps.readDigests(accountId, FIGURES_VERSION);
  const fresh = all && (await totalsOfEvery(all.digests, each));
  return fresh ? { totals: fresh, to: all.to, changed: all.digests.length > 0 } : undefined;
}

interface CurrentTotals {
  totals: Totals;
  to: number;
  changed: boolean;
}

/** Keeps the totals beside the log when rounds were added to them. */
async function keep(accountId: string, { totals, to, changed }: CurrentTotals, deps: CheckpointDeps): Promise<void> {
  if (!changed) return;
  const value = { zone: zoneName(), lastId: totals.lastId, participants: [...totals.tallies].map(([id, t]) => [id, storedTally(t)]) };
  await deps.writeCheckpoint(accountId, RECORDS_VERSION, to, value).catch(() => undefined);
}

// The background work on each account's totals while it runs: a records view opened meanwhile waits for it.
const keeping = new Map<string, Promise<void>>();

/** How long after home shows the totals are brought up to date: the first moments are the user's. */
export const KEEP_AFTER_MS = 3000;

/**
 * Brings the account's totals up to date in the background once home has
 * been up a while, between the page's other work and never while a round
 * plays, so that the first records view after they went missing or stale
 * opens from them too.
 */
export async function keepRecordsTotals(accountId: string, deps: CheckpointDeps = hostDeps, afterMs = KEEP_AFTER_MS): Promise<void> {
  await new Promise((done) => setTimeout(done, afterMs));
  await whenNoRound();
  if (keeping.has(accountId)) return keeping.get(accountId);
  const run = currentTotals(accountId, deps, betweenOtherWork)
    .then((current) => current && keep(accountId, current, deps))
    .catch(() => undefined)
    .finally(() => keeping.delete(accountId));
  keeping.set(accountId, run);
  return run;
}

/**
 * The participant's records-view totals, with the rounds saved since those
 * kept; kept anew when any were added. Nothing when the figures beside the
 * log do not cover it, or when the participant's rounds need the whole list.
 */
export async function loadRecordsTally(accountId: string, participantId: string, deps: CheckpointDeps = hostDeps): Promise<RecordsTally | undefined> {
  await keeping.get(accountId);
  const current = await currentTotals(accountId, deps, atOnce);
  if (!current) return undefined;
  void keep(accountId, current, deps);
  const tally = current.totals.tallies.get(participantId) ?? emptyTally();
  return tally.inexact ? undefined : tally;
}
