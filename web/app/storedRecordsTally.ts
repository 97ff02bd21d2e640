// The records view's running totals as they are kept beside the log (JSON),
// and read back. A value that is not what this build writes reads as nothing.
import { emptyTally, type ErrorBucket, type GameTally, type Placed, type RecordsTally, type StagePool } from './recordsTally';
import { readFigures, readNumber, storedFromFigures, storedNumber } from './storedFigures';

class NotStored extends Error {}

function must<T>(value: T | undefined, ok: (v: T) => boolean = () => true): T {
  if (value === undefined || !ok(value)) throw new NotStored();
  return value;
}

const isCount = (v: unknown): v is number => typeof v === 'number' && Number.isInteger(v) && v >= 0;
const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const count = (v: unknown): number => must(isCount(v) ? v : undefined);
const finite = (v: unknown): number => must(isFiniteNumber(v) ? v : undefined);
const list = (v: unknown): unknown[] => must(Array.isArray(v) ? v : undefined);
const storedValue = (v: unknown): number => must(readNumber(v));

const storePlaced = (p: Placed) => [p.at, p.place, storedFromFigures(p.round)];
function readPlaced(value: unknown): Placed {
  const [at, place, round] = list(value);
  return { at: finite(at), place: count(place), round: must(readFigures(round)) };
}

const storePools = (pools: Map<number, StagePool> | null) =>
  pools && [...pools].map(([key, p]) => [key, p.rounds, p.trials, p.correct, [...p.errors].map(([k, b]) => [k, b.count, b.min, b.max])]);
function readPools(value: unknown): Map<number, StagePool> {
  return new Map(
    list(value).map((entry) => {
      const [key, rounds, trials, correct, errors] = list(entry);
      const buckets = list(errors).map((b): [number, ErrorBucket] => {
        const [k, n, min, max] = list(b);
        return [finite(k), { count: count(n), min: finite(min), max: finite(max) }];
      });
      return [finite(key), { rounds: count(rounds), trials: finite(trials), correct: finite(correct), errors: new Map(buckets) }];
    }),
  );
}

/** The totals as they are stored. */
export function storedTally(tally: RecordsTally): unknown {
  if (tally.inexact) return { inexact: true };
  return {
    folded: tally.folded,
    total: tally.total,
    seconds: storedNumber(tally.seconds),
    days: [...tally.days],
    since: tally.since ? storePlaced(tally.since) : null,
    threeStars: tally.threeStars,
    taps: storedNumber(tally.taps),
    kinds: [...tally.kinds],
    level10: tally.level10,
    assessmentRounds: tally.assessmentRounds,
    weeks: storePools(tally.weeks),
    stageDays: storePools(tally.stageDays),
    stageStarts: storePools(tally.stageStarts),
    games: [...tally.games].map(([task, g]) => [task, g.count, storedNumber(g.best), g.newest.map(storePlaced)]),
    recent: tally.recent.map(storePlaced),
    assessments: tally.assessments.map(storePlaced),
  };
}

function readTally(value: unknown): RecordsTally {
  const v = must(typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : undefined);
  if (v.inexact === true) return { ...emptyTally(), inexact: true };
  const games = list(v.games).map((entry): [string, GameTally] => {
    const [task, n, best, newest] = list(entry);
    return [must(typeof task === 'string' ? task : undefined), { count: count(n), best: storedValue(best), newest: list(newest).map(readPlaced) }];
  });
  return {
    folded: count(v.folded),
    inexact: false,
    total: count(v.total),
    seconds: storedValue(v.seconds),
    days: new Map(list(v.days).map((d) => {
      const [day, rounds] = list(d);
      return [finite(day), count(rounds)];
    })),
    ...(v.since === null ? {} : { since: readPlaced(v.since) }),
    threeStars: count(v.threeStars),
    taps: storedValue(v.taps),
    kinds: new Set(list(v.kinds).map((k) => must(typeof k === 'string' ? k : undefined))),
    level10: must(typeof v.level10 === 'boolean' ? v.level10 : undefined),
    assessmentRounds: count(v.assessmentRounds),
    weeks: readPools(v.weeks),
    stageDays: v.stageDays === null ? null : readPools(v.stageDays),
    stageStarts: v.stageStarts === null ? null : readPools(v.stageStarts),
    games: new Map(games),
    recent: list(v.recent).map(readPlaced),
    assessments: list(v.assessments).map(readPlaced),
  };
}

/** Stored totals read back; undefined when they are not what this build stores. */
export function tallyFromStored(value: unknown): RecordsTally | undefined {
  try {
    return readTally(value);
  } catch (failure) {
    if (failure instanceof NotStored || failure instanceof TypeError) return undefined;
    throw failure;
  }
}
