import { roundedMean } from '../lib/numbers';
import { answeredBeats, scoreRhythmTrials } from '../records/sessionScoring';
import type { RhythmTrial, SessionRecord } from '../records/trainingTypes';
import type { RecordSummary, StatTile } from '../gameKit/gameDescriptor';
import { recordSummaryOf } from './gameRegistry';
import { recordDayStart, runOfDaysEndingToday, trainingDays, zoneOffset } from './calendar';
import { perHistory } from '../records/recordMemo';
import { wholeShares } from '../gameKit/timingColors';
import { isEndedEarly } from './roundEnd';
import { isBeatTask } from './levels';
import { correctThresholdMs } from '../engine/rhythmTiming';
import { comparisonKey, figuresOfRecords, heroValue, roundFigures, soundMark, trendValue, type RoundFigures } from './roundFigures';

export type { StatTile } from '../gameKit/gameDescriptor';

export interface TimingDistribution {
  early: number;
  good: number;
  late: number;
  window: number;
  note: string;
}

export interface ResultStats {
  heroValue: number;
  heroLabel: string;
  heroUnit: string;
  /** Which taps the hero figure counts as right, where the result shows another scale beside it. */
  heroScale?: string;
  newBest: boolean;
  /** `good` is absent where the round cannot be judged (one ended early). */
  compare?: { label: string; value: string; delta?: string; good?: boolean };
  tiles: StatTile[];
  trend: { title: string; hint: string; unit: string; higherBetter: boolean; points: Array<{ at: string; value: number }> };
  summary: StatTile[];
  sessionNumber: number;
  streakDays: number;
  distribution?: TimingDistribution;
}

const trialsOf = (record: SessionRecord): RhythmTrial[] => (Array.isArray(record.trials) ? record.trials : []);

export { heroValue, trendValue } from './roundFigures';

/** The training days of a history; shared, so never changed. */
export const historyDays = perHistory(trainingDays, zoneOffset);

export function longestCorrectRun(trials: Array<Pick<RhythmTrial, 'correct'>>): number {
  let best = 0;
  let run = 0;
  for (const t of trials) {
    run = t.correct === true ? run + 1 : 0;
    best = Math.max(best, run);
  }
  return best;
}

/** Perfect window of a start level; a record without one counts as level 2. */
export function perfectWindowOfLevel(startLevel: number | undefined): number {
  if (startLevel === undefined || startLevel === null) return 50;
  if (startLevel <= 1) return 80;
  if (startLevel === 2) return 50;
  return 30;
}

function valueText(value: number | undefined, own: RecordSummary | undefined): string {
  if (value === undefined) return '—';
  return own ? own.valueText(value) : `${value} 毫秒`;
}

const byStart = (a: RoundFigures, b: RoundFigures) => (a.startedAt === b.startedAt ? 0 : a.startedAt < b.startedAt ? -1 : 1);

/**
 * Oldest first, rounds of the same time in list order. The store keeps a
 * history newest first, which is turned round without sorting.
 */
function oldestFirst(records: RoundFigures[]): RoundFigures[] {
  for (let i = 1; i < records.length; i += 1) {
    if (!(records[i - 1].startedAt > records[i].startedAt)) return [...records].sort(byStart);
  }
  return [...records].reverse();
}

/** Rounds of one setting with what the result view reads of them. */
interface ComparisonGroup {
  /** Oldest first. */
  rounds: RoundFigures[];
  /** The trend points of the rounds that have one, and the index in `rounds` of each. */
  points: Array<{ at: string; value: number }>;
  pointRound: number[];
  /** Whether each point may stand as a personal best (see `soundMark`). */
  pointSound: boolean[];
  /** The best hero value of the first i + 1 rounds that ran their planned length; -Infinity before the first. */
  bestHeroSoFar: number[];
}

function comparisonGroup(anyOrder: RoundFigures[]): ComparisonGroup {
  const rounds = oldestFirst(anyOrder);
  const points: ComparisonGroup['points'] = [];
  const pointRound: number[] = [];
  const pointSound: boolean[] = [];
  const bestHeroSoFar: number[] = [];
  rounds.forEach((r, i) => {
    // a round ended early is no mark to measure others by
    const full = !r.endedEarly;
    const value = full ? r.trend : undefined;
    if (value !== undefined) {
      points.push({ at: r.startedAt, value });
      pointRound.push(i);
      pointSound.push(soundMark(r));
    }
    bestHeroSoFar.push(Math.max(i === 0 ? -Infinity : bestHeroSoFar[i - 1], full ? r.hero : -Infinity));
  });
  return { rounds, points, pointRound, pointSound, bestHeroSoFar };
}

/** A history's rounds grouped by setting; shared, so never changed. */
export const comparisonGroups = perHistory((history: readonly RoundFigures[]): Map<string, ComparisonGroup> => {
  const byKey = new Map<string, RoundFigures[]>();
  for (const r of history) {
    const key = r.key;
    if (key === undefined) continue;
    const list = byKey.get(key);
    if (list) list.push(r);
    else byKey.set(key, [r]);
  }
  return new Map([...byKey].map(([key, list]) => [key, comparisonGroup(list)]));
});

const noRounds: ComparisonGroup = { rounds: [], points: [], pointRound: [], pointSound: [], bestHeroSoFar: [] };

function firstChangeTile(own: RecordSummary | undefined, first: number | undefined, current: number | undefined, points: number): StatTile {
  const fallback: StatTile = { value: '—', label: '比第一次进步' };
  if (first === undefined || current === undefined || points < 2) return fallback;
  if (!own) {
    if (first <= 0) return fallback;
    const p = Math.round(((first - current) / first) * 100);
    return p >= 0
      ? { value: `↓ ${p}%`, label: '比第一次更准', good: true }
      : { value: `↑ ${Math.abs(p)}%`, label: '比第一次误差大', good: false };
  }
  const d = current - first;
  return { value: own.changeText(d), label: '比第一次', good: d >= 0 };
}

/** The hero's window, beside the distribution's narrower one; a two-hand note counts once it is hit at all. */
function heroScaleOf(record: SessionRecord): string {
  return isBeatTask(record.task) ? `±${correctThresholdMs(record.startLevel ?? 2)} 毫秒内算对` : '拍到即算对';
}

function rhythmDetails(record: SessionRecord, current: number | undefined, previous: number | undefined) {
  const trials = trialsOf(record);
  const window = perfectWindowOfLevel(record.startLevel);
  const answered = answeredBeats(trials);
  const early = answered.filter((t) => t.timingErrorMs < -window).length;
  const late = answered.filter((t) => t.timingErrorMs > window).length;
  const good = answered.length - early - late;
  const missed = trials.filter((t) => t.inputSource === 'none').length;
  const mean = roundedMean(answered.map((t) => t.timingErrorMs));

  let compare: ResultStats['compare'];
  if (current !== undefined) {
    const n = previous === undefined ? 0 : Math.abs(current - previous);
    const delta =
      previous === undefined || previous === current
        ? undefined
        : current < previous
          ? `比上次更准 ${n} 毫秒`
          : `比上次误差大 ${n} 毫秒`;
    // a first round has nothing to beat: its median is good only inside the window the distribution calls 准
    const good = soundMark(roundFigures(record)) && current <= (previous === undefined ? window : previous);
    compare = { label: '中位误差', value: `${current} 毫秒`, ...(delta ? { delta } : {}), ...(isEndedEarly(record) ? {} : { good }) };
  }
  const tiles: StatTile[] = [
    { value: answered.length > 1 ? `±${scoreRhythmTrials(trials).timingSdMs}` : '—', label: '节奏波动（毫秒）' },
    { value: String(answered.filter((t) => Math.abs(t.timingErrorMs) <= window).length), label: '完美' },
    { value: String(longestCorrectRun(trials)), label: '最长连击' },
  ];
  let distribution: TimingDistribution | undefined;
  if (answered.length > 0) {
    const [earlyShare, goodShare, lateShare] = wholeShares([early, good, late]);
    const direction = mean === 0 ? '平均 正好' : `平均 ${mean < 0 ? '早' : '晚'} ${Math.abs(mean)} 毫秒`;
    distribution = {
      early: earlyShare,
      good: goodShare,
      late: lateShare,
      window,
      note: missed > 0 ? `${direction} · 漏拍 ${missed}` : direction,
    };
  }
  return { compare, tiles, distribution };
}

export function sessionResultStats(record: SessionRecord, history: readonly SessionRecord[], now: Date = new Date()): ResultStats {
  return resultStatsAgainst(record, figuresOfRecords(history), now);
}

/** The result of a round against the figures of the participant's earlier rounds (any order). */
export function resultStatsAgainst(record: SessionRecord, history: readonly RoundFigures[], now: Date = new Date()): ResultStats {
  const own = recordSummaryOf(record);
  // The history's own figures are worked out once (see `comparisonGroups`);
  // only the round itself is fitted in here.
  const others = history.filter((r) => r.id !== record.id && r.participantId === record.participantId);
  const days = new Set(historyDays(others));
  const day = recordDayStart(record);
  if (day !== undefined) days.add(day);
  const key = comparisonKey(record);
  const group = (key !== undefined && comparisonGroups(others).get(key)) || noRounds;
  // The rounds before `cut` did not start later than this one.
  let cut = group.rounds.length;
  while (cut > 0 && group.rounds[cut - 1].startedAt > record.startedAt) cut -= 1;
  let pointsBefore = group.pointRound.length;
  while (pointsBefore > 0 && group.pointRound[pointsBefore - 1] >= cut) pointsBefore -= 1;
  const current = trendValue(record);
  const counted = key !== undefined;
  const full = !isEndedEarly(record);
  const ownPoint = counted && full && current !== undefined;
  const points = ownPoint
    ? [...group.points.slice(0, pointsBefore), { at: record.startedAt, value: current }, ...group.points.slice(pointsBefore)]
    : group.points.slice();
  const sound = ownPoint
    ? [...group.pointSound.slice(0, pointsBefore), soundMark(roundFigures(record)), ...group.pointSound.slice(pointsBefore)]
    : group.pointSound;
  const previous = group.points[pointsBefore - 1]?.value;
  const first = points[0]?.value;
  const higherBetter = own !== undefined;
  const pick = (a: number, b: number) => (higherBetter ? Math.max(a, b) : Math.min(a, b));
  const bests = points.filter((_, i) => sound[i]);
  const best = bests.length === 0 ? undefined : bests.reduce((m, p) => pick(m, p.value), bests[0].value);
  const recentAverage = points.length === 0 ? undefined : roundedMean(points.slice(-5).map((p) => p.value));
  const hero = heroValue(record);
  const bestBefore = cut > 0 ? group.bestHeroSoFar[cut - 1] : -Infinity;
  const newBest = full && Number.isFinite(bestBefore) && hero > bestBefore;

  const summary: StatTile[] = [
    firstChangeTile(own, first, current, points.length),
    { value: valueText(recentAverage, own), label: '近 5 次平均' },
    { value: valueText(best, own), label: '个人最佳' },
  ];
  const trend = {
    ...(own ? own.trend : { title: '中位误差趋势', hint: '越低越准', unit: 'ms' }),
    higherBetter,
    points,
  };
  const common = {
    heroValue: hero,
    newBest,
    trend,
    summary,
    // Its place among the rounds of its kind: those started after it (one opened from the records) come later.
    sessionNumber: cut + (counted ? 1 : 0),
    streakDays: runOfDaysEndingToday(days, now),
  };

  if (own) {
    const compare = own.compare(hero, current, previous);
    return { ...common, heroLabel: own.heroLabel, heroUnit: own.heroUnit, ...(compare ? { compare } : {}), tiles: own.tiles(record) };
  }
  const details = rhythmDetails(record, current, previous);
  return {
    ...common,
    heroLabel: '节拍正确率',
    heroUnit: '%',
    heroScale: heroScaleOf(record),
    ...(details.compare ? { compare: details.compare } : {}),
    tiles: details.tiles,
    ...(details.distribution ? { distribution: details.distribution } : {}),
  };
}
