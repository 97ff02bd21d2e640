// Figures of a participant's training history, computed when the records view
// renders, from each round's history figures (read beside the log, or worked
// out from the records read whole).
import type { SessionRecord } from '../records/trainingTypes';
import { isAssessmentRecord } from '../records/assessmentRecords';
import { perRecord } from '../records/recordMemo';
import { roundedMedian, percent } from '../lib/numbers';
import { currentStreakDays, localDayKey, localDayStart, mondayWeekStart } from './calendar';
import { earnedBadgesOf, type Badge } from './badges';
import { descriptorOf, heroUnitOf } from './gameRegistry';
import type { AssessmentReading, HistoryFigures } from './historyFigures';

export interface RecordsOverview {
  total: number;
  days: number;
  last7: number;
  minutes: number;
  streak: number;
  since?: string;
}

export type StageUnit = '周' | '天' | '次';

export interface StagePoint {
  at: string;
  label: string;
  accuracy: number;
  medianError: number;
  count: number;
}

export interface StageComparison {
  unit: StageUnit;
  points: StagePoint[];
}

export interface GameStats {
  task: string;
  count: number;
  latest: number;
  best: number;
  unit: string;
  spark: number[];
  last: HistoryFigures;
}

export type StageMetric = 'accuracy' | 'error';

export type AssessmentRound = HistoryFigures & { reading: AssessmentReading };

/** Everything the records view shows of a participant's history. */
export interface RecordsFigures {
  overview: RecordsOverview;
  stage: StageComparison;
  games: GameStats[];
  badges: Badge[];
  recent: HistoryFigures[];
  assessments: AssessmentRound[];
}

export const recentLimit = 60;
export const sparkLength = 12;
// Sorting a long history compares each round many times: its time is read once.
const startOf = perRecord((round: HistoryFigures): number => new Date(round.startedAt).getTime());
const oldestFirst = (a: HistoryFigures, b: HistoryFigures) => startOf(a) - startOf(b);
const newestFirst = (a: HistoryFigures, b: HistoryFigures) => startOf(b) - startOf(a);
const hasTime = (round: HistoryFigures) => !Number.isNaN(startOf(round));

/** The training rounds among a participant's records: every record but the assessments. */
export function trainingRounds(records: readonly SessionRecord[]): SessionRecord[] {
  return records.filter((r) => !isAssessmentRecord(r));
}

export function recordsOverview(rounds: readonly HistoryFigures[], now: Date = new Date()): RecordsOverview {
  const kept = rounds.filter((r) => !r.assessment);
  const today = localDayStart(now) as Date;
  const weekAgo = new Date(today.getFullYear(), today.getMonth(), today.getDate() - 6).getTime();
  const earliest = kept.filter(hasTime).sort(oldestFirst)[0];
  const seconds = kept.reduce((sum, r) => sum + r.seconds, 0);
  const overview: RecordsOverview = {
    total: kept.length,
    days: new Set(kept.map((r) => localDayKey(r.startedAt)).filter((k) => k !== undefined)).size,
    last7: kept.filter((r) => startOf(r) >= weekAgo).length,
    minutes: Math.round(seconds / 60),
    streak: currentStreakDays(kept, now),
  };
  if (earliest) overview.since = earliest.startedAt;
  return overview;
}

/** The stages compare beat rounds: not the removed task's, nor those of a game scored its own way. */
export const stageExcluded = (task: string): boolean => task === 'rhythmEnglish' || descriptorOf(task)?.score !== undefined;

/** The beat taps of a group of rounds pooled: their share right and their median error. */
function pooledTaps(group: readonly HistoryFigures[]): { accuracy: number; medianError: number } {
  let trials = 0;
  let correct = 0;
  const errors: number[] = [];
  for (const { beat } of group) {
    if (!beat) continue;
    trials += beat.trials;
    correct += beat.correct;
    for (const error of beat.errors) errors.push(error);
  }
  return { accuracy: percent(correct, trials), medianError: roundedMedian(errors) };
}

/** How each stage unit labels its points. */
export const stageLabels = {
  week: (key: number) => `${monthDay(key)} 周`,
  day: (key: number) => monthDay(key),
  round: (_key: number, position: number) => `第 ${position + 1} 次`,
};

/** A stage's point from its pooled taps. */
export function stagePoint(key: number, label: string, pooled: { accuracy: number; medianError: number }, count: number): StagePoint {
  return { at: new Date(key).toISOString(), label, ...pooled, count };
}

function grouped(
  rounds: HistoryFigures[],
  keyOf: (r: HistoryFigures) => number,
  labelOf: (key: number, position: number) => string,
): StagePoint[] {
  const groups = new Map<number, HistoryFigures[]>();
  for (const round of rounds) {
    const key = keyOf(round);
    const group = groups.get(key);
    if (group) group.push(round);
    else groups.set(key, [round]);
  }
  return [...groups.entries()]
    .sort(([a], [b]) => a - b)
    .map(([key, group], i) => stagePoint(key, labelOf(key, i), pooledTaps(group), group.length));
}

function monthDay(key: number): string {
  const d = new Date(key);
  return `${d.getMonth() + 1}/${d.getDate()}`;
}

/** Beat-game rounds grouped by week, else by day, else one point per round. */
export function stageComparison(rounds: readonly HistoryFigures[]): StageComparison {
  const kept = rounds.filter((r) => !r.assessment && !stageExcluded(r.task) && hasTime(r)).sort(oldestFirst);
  const weeks = grouped(kept, (r) => (mondayWeekStart(r.startedAt) as Date).getTime(), stageLabels.week);
  if (weeks.length >= 3) return { unit: '周', points: weeks };
  const days = grouped(kept, (r) => (localDayStart(r.startedAt) as Date).getTime(), stageLabels.day);
  if (days.length >= 2) return { unit: '天', points: days };
  return { unit: '次', points: grouped(kept, startOf, stageLabels.round) };
}

export function perGameStats(rounds: readonly HistoryFigures[]): GameStats[] {
  const byTask = new Map<string, HistoryFigures[]>();
  for (const round of rounds) {
    if (round.assessment || round.task === 'rhythmEnglish') continue;
    const group = byTask.get(round.task);
    if (group) group.push(round);
    else byTask.set(round.task, [round]);
  }
  return [...byTask.entries()]
    .map(([task, group]) => {
      const ordered = [...group].sort(oldestFirst);
      const values = ordered.map((r) => r.hero);
      return {
        task,
        count: ordered.length,
        latest: values[values.length - 1],
        best: Math.max(...values),
        unit: heroUnitOf(task),
        spark: values.slice(-sparkLength),
        last: ordered[ordered.length - 1],
      };
    })
    .sort((a, b) => newestFirst(a.last, b.last));
}

/** The newest 60 rounds; assessments that pass their validity test are listed apart. */
export function recentRecords(rounds: readonly HistoryFigures[]): HistoryFigures[] {
  return rounds
    .filter((r) => !r.reading && r.task !== 'rhythmEnglish')
    .sort(newestFirst)
    .slice(0, recentLimit);
}

export function assessmentList(rounds: readonly HistoryFigures[]): AssessmentRound[] {
  return rounds.filter((r): r is AssessmentRound => r.reading !== undefined).sort(newestFirst);
}

/** The records view's figures worked out from every round's figures. */
export function recordsFigures(rounds: readonly HistoryFigures[], now: Date = new Date()): RecordsFigures {
  return {
    overview: recordsOverview(rounds, now),
    stage: stageComparison(rounds),
    games: perGameStats(rounds),
    badges: earnedBadgesOf(rounds, now),
    recent: recentRecords(rounds),
    assessments: assessmentList(rounds),
  };
}

/** Change from the first to the last point; positive is better for both metrics. */
export function stageChange(points: readonly StagePoint[], metric: StageMetric): { text: string; good: boolean } | undefined {
  if (points.length < 2) return undefined;
  const first = points[0];
  const last = points[points.length - 1];
  const change = metric === 'accuracy' ? last.accuracy - first.accuracy : first.medianError - last.medianError;
  const n = Math.abs(change);
  let text = '持平';
  if (change !== 0 && metric === 'accuracy') text = change > 0 ? `提升 ${n}%` : `下降 ${n}%`;
  if (change !== 0 && metric === 'error') text = change > 0 ? `更准 ${n} 毫秒` : `误差多 ${n} 毫秒`;
  return { text, good: change >= 0 };
}

export function stageValueText(point: StagePoint, metric: StageMetric): string {
  return metric === 'accuracy' ? `${point.accuracy}%` : `${point.medianError} 毫秒`;
}

/** "{month}/{day} {hour}:{minutes}" in local time. */
export function recordTimeLabel(startedAt: string): string {
  const at = new Date(startedAt);
  if (Number.isNaN(at.getTime())) return '';
  return `${at.getMonth() + 1}/${at.getDate()} ${at.getHours()}:${String(at.getMinutes()).padStart(2, '0')}`;
}

/** "M/D" of the first round, for the line under the title. */
export function sinceText(since: string | undefined): string {
  if (!since) return '';
  const at = new Date(since);
  return ` · 从 ${at.getMonth() + 1}/${at.getDate()} 开始`;
}

export function assessmentStatusText(score: Pick<AssessmentReading, 'completed' | 'validTiming'>): string {
  if (!score.completed) return '已中断';
  return score.validTiming ? '已完成' : '时序需复核';
}

export function hitRateText(hitRate: number | null): string {
  return hitRate === null ? '—' : `${hitRate}% 跟拍率`;
}
