// The records view's figures kept as running totals of a participant's
// rounds, folded one round at a time in the log's order, so a long history's
// view is worked out from the totals and the rounds since, not from every
// round. The figures come out exactly as `recordsFigures` works them out over
// the whole list:
// - sorting by start keeps the list's order among equal starts, so a round's
//   place in the log breaks ties;
// - a stage's median error needs only, per whole millisecond its errors round
//   to, their count, least and greatest (see `pooledMedian`);
// - local days and weeks are those of the time zone the totals were made in.
// A round whose start does not read as a time sorts unpredictably: a
// participant with one is left to the whole list.
import { badgesFromCounts } from './badges';
import { localDayStart, mondayWeekStart, runOfDaysEndingToday } from './calendar';
import { heroUnitOf } from './gameRegistry';
import type { AssessmentReading, HistoryFigures } from './historyFigures';
import {
  recentLimit, sparkLength, stageExcluded, stageLabels, stagePoint,
  type GameStats, type RecordsFigures, type RecordsOverview, type StageComparison, type StagePoint,
} from './records';
import { percent } from '../lib/numbers';

/** Errors that round to one whole millisecond: how many, the least and the greatest. */
export interface ErrorBucket {
  count: number;
  min: number;
  max: number;
}

/** The beat taps of a stage's rounds. */
export interface StagePool {
  rounds: number;
  trials: number;
  correct: number;
  /** By the rounded error. */
  errors: Map<number, ErrorBucket>;
}

/** A round and where it sorts: by its start, then by its place in the log. */
export interface Placed {
  at: number;
  place: number;
  round: HistoryFigures;
}

export interface GameTally {
  count: number;
  best: number;
  /** The newest rounds, oldest first: the sparkline's. */
  newest: Placed[];
}

export interface RecordsTally {
  /** Rounds folded; the next one's place. */
  folded: number;
  /** A round whose start is no time was met: the figures need the whole list. */
  inexact: boolean;
  total: number;
  seconds: number;
  /** Local day (00:00, ms) → rounds that day; assessments aside. */
  days: Map<number, number>;
  since?: Placed;
  threeStars: number;
  taps: number;
  kinds: Set<string>;
  level10: boolean;
  assessmentRounds: number;
  weeks: Map<number, StagePool>;
  /** Dropped once there are three weeks: the stage compares weeks from then on. */
  stageDays: Map<number, StagePool> | null;
  /** Dropped once there are two days. */
  stageStarts: Map<number, StagePool> | null;
  games: Map<string, GameTally>;
  /** Newest first. */
  recent: Placed[];
  /** Newest first; every assessment that passed its validity test. */
  assessments: Placed[];
}

export function emptyTally(): RecordsTally {
  return {
    folded: 0, inexact: false, total: 0, seconds: 0, days: new Map(), threeStars: 0, taps: 0, kinds: new Set(), level10: false,
    assessmentRounds: 0, weeks: new Map(), stageDays: new Map(), stageStarts: new Map(), games: new Map(), recent: [], assessments: [],
  };
}

const oldestFirst = (a: Placed, b: Placed) => a.at - b.at || a.place - b.place;
const newestFirst = (a: Placed, b: Placed) => b.at - a.at || a.place - b.place;

/** Puts the round in its place in the sorted list; keeps at most `limit`, dropping from the start. */
function insertSorted(list: Placed[], item: Placed, order: (a: Placed, b: Placed) => number, keep: 'first' | 'last', limit = Infinity): void {
  let i = list.length;
  while (i > 0 && order(list[i - 1], item) > 0) i -= 1;
  list.splice(i, 0, item);
  if (list.length > limit) {
    if (keep === 'first') list.length = limit;
    else list.splice(0, list.length - limit);
  }
}

function addToPool(pools: Map<number, StagePool>, key: number, round: HistoryFigures): boolean {
  let pool = pools.get(key);
  if (!pool) {
    pool = { rounds: 0, trials: 0, correct: 0, errors: new Map() };
    pools.set(key, pool);
  }
  pool.rounds += 1;
  if (!round.beat) return true;
  pool.trials += round.beat.trials;
  pool.correct += round.beat.correct;
  for (const error of round.beat.errors) {
    if (!Number.isFinite(error)) return false;
    const key = Math.round(error);
    const bucket = pool.errors.get(key);
    if (!bucket) pool.errors.set(key, { count: 1, min: error, max: error });
    else {
      bucket.count += 1;
      if (error < bucket.min) bucket.min = error;
      if (error > bucket.max) bucket.max = error;
    }
  }
  return true;
}

function foldStage(tally: RecordsTally, at: number, round: HistoryFigures): boolean {
  let exact = addToPool(tally.weeks, (mondayWeekStart(at) as Date).getTime(), round);
  if (tally.stageDays) exact = addToPool(tally.stageDays, (localDayStart(at) as Date).getTime(), round) && exact;
  if (tally.stageStarts) exact = addToPool(tally.stageStarts, at, round) && exact;
  if (tally.weeks.size >= 3) tally.stageDays = null;
  if (!tally.stageDays || tally.stageDays.size >= 2) tally.stageStarts = null;
  return exact;
}

function foldGame(tally: RecordsTally, placed: Placed): void {
  const { task, hero } = placed.round;
  let game = tally.games.get(task);
  if (!game) {
    game = { count: 0, best: -Infinity, newest: [] };
    tally.games.set(task, game);
  }
  game.count += 1;
  game.best = Math.max(game.best, hero);
  insertSorted(game.newest, placed, oldestFirst, 'last', sparkLength);
}

/** Adds the round that comes next in the log (one of the participant's beat-game rounds). */
export function foldRound(tally: RecordsTally, round: HistoryFigures): void {
  if (tally.inexact) return;
  const placed: Placed = { at: new Date(round.startedAt).getTime(), place: tally.folded, round };
  tally.folded += 1;
  if (Number.isNaN(placed.at)) {
    tally.inexact = true;
    return;
  }
  if (round.assessment) tally.assessmentRounds += 1;
  else {
    tally.total += 1;
    tally.seconds += round.seconds;
    const day = (localDayStart(placed.at) as Date).getTime();
    tally.days.set(day, (tally.days.get(day) ?? 0) + 1);
    if (!tally.since || placed.at < tally.since.at) tally.since = placed;
    if (round.threeStars) tally.threeStars += 1;
    tally.taps += round.taps;
    tally.kinds.add(round.task);
    tally.level10 ||= round.level10;
    if (!stageExcluded(round.task) && !foldStage(tally, placed.at, round)) tally.inexact = true;
    if (round.task !== 'rhythmEnglish') foldGame(tally, placed);
  }
  if (!round.reading && round.task !== 'rhythmEnglish') insertSorted(tally.recent, placed, newestFirst, 'first', recentLimit);
  if (round.reading) insertSorted(tally.assessments, placed, newestFirst, 'first');
}

/**
 * The rounded median of the pooled errors: the middle error rounds to its
 * bucket's key; of two middle errors from different buckets, the lower is its
 * bucket's greatest and the upper its bucket's least; within one bucket their
 * mean rounds to its key.
 */
export function pooledMedian(errors: ReadonlyMap<number, ErrorBucket>): number {
  const buckets = [...errors.entries()].sort(([a], [b]) => a - b);
  const n = buckets.reduce((sum, [, b]) => sum + b.count, 0);
  if (n === 0) return 0;
  const at = (position: number): [number, ErrorBucket] => {
    let seen = 0;
    for (const entry of buckets) {
      seen += entry[1].count;
      if (position < seen) return entry;
    }
    throw new Error('position past the errors');
  };
  const mid = Math.floor(n / 2);
  const [upperKey, upper] = at(mid);
  if (n % 2 === 1) return upperKey;
  const [lowerKey, lower] = at(mid - 1);
  return lowerKey === upperKey ? upperKey : Math.round((lower.max + upper.min) / 2);
}

function stagePoints(pools: ReadonlyMap<number, StagePool>, labelOf: (key: number, position: number) => string): StagePoint[] {
  return [...pools.entries()]
    .sort(([a], [b]) => a - b)
    .map(([key, pool], i) =>
      stagePoint(key, labelOf(key, i), { accuracy: percent(pool.correct, pool.trials), medianError: pooledMedian(pool.errors) }, pool.rounds));
}

function stageOf(tally: RecordsTally): StageComparison {
  if (tally.weeks.size >= 3 || !tally.stageDays) return { unit: '周', points: stagePoints(tally.weeks, stageLabels.week) };
  if (tally.stageDays.size >= 2 || !tally.stageStarts) return { unit: '天', points: stagePoints(tally.stageDays, stageLabels.day) };
  return { unit: '次', points: stagePoints(tally.stageStarts, stageLabels.round) };
}

function overviewOf(tally: RecordsTally, now: Date): RecordsOverview {
  const today = localDayStart(now) as Date;
  const weekAgo = new Date(today.getFullYear(), today.getMonth(), today.getDate() - 6).getTime();
  let last7 = 0;
  for (const [day, rounds] of tally.days) if (day >= weekAgo) last7 += rounds;
  const overview: RecordsOverview = {
    total: tally.total,
    days: tally.days.size,
    last7,
    minutes: Math.round(tally.seconds / 60),
    streak: runOfDaysEndingToday(new Set(tally.days.keys()), now),
  };
  if (tally.since) overview.since = tally.since.round.startedAt;
  return overview;
}

function gamesOf(tally: RecordsTally): GameStats[] {
  return [...tally.games.entries()]
    .map(([task, game]) => {
      const last = game.newest[game.newest.length - 1];
      return {
        task,
        count: game.count,
        latest: last.round.hero,
        best: game.best,
        unit: heroUnitOf(task),
        spark: game.newest.map((p) => p.round.hero),
        last: last.round,
        at: last.at,
      };
    })
    .sort((a, b) => b.at - a.at)
    .map(({ at: _at, ...stats }) => stats);
}

/** The records view's figures from the totals; nothing when they need the whole list. */
export function figuresOfTally(tally: RecordsTally, now: Date = new Date()): RecordsFigures | undefined {
  if (tally.inexact) return undefined;
  return {
    overview: overviewOf(tally, now),
    stage: stageOf(tally),
    games: gamesOf(tally),
    badges: badgesFromCounts(
      {
        base: tally.total, days: new Set(tally.days.keys()), threeStars: tally.threeStars, taps: tally.taps, kinds: new Set(tally.kinds),
        level10: tally.level10, assessments: tally.assessmentRounds,
      },
      now,
    ),
    recent: tally.recent.map((p) => p.round),
    assessments: tally.assessments.map((p) => p.round as HistoryFigures & { reading: AssessmentReading }),
  };
}
