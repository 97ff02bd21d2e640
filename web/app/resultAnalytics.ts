import { colorSummary } from '../games/color/colorSummary';
import { driveSummary } from '../games/drive/driveSummary';
import { roundedMean } from '../frame/numbers';
import { answeredBeats, scoreRhythmTrials } from '../frame/sessionScoring';
import type { RhythmTrial, SessionRecord } from '../frame/trainingTypes';
import type { ColorSettings } from '../games/color/colorModel';
import { isAssessmentRecord } from './assessmentRecords';
import { currentStreakDays } from './trainingDays';
import { wholeShares } from './timingColors';

export type SessionKind = 'rhythm' | 'color' | 'drive';

export interface StatTile {
  value: string;
  label: string;
  good?: boolean;
}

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
  newBest: boolean;
  compare?: { label: string; value: string; delta?: string; good: boolean };
  tiles: StatTile[];
  trend: { title: string; hint: string; unit: string; higherBetter: boolean; points: Array<{ at: string; value: number }> };
  summary: StatTile[];
  sessionNumber: number;
  streakDays: number;
  distribution?: TimingDistribution;
}

export function sessionKind(record: Pick<SessionRecord, 'task'>): SessionKind {
  if (record.task === 'rhythmColor') return 'color';
  if (record.task === 'rhythmDrive') return 'drive';
  return 'rhythm';
}

const trialsOf = (record: SessionRecord): RhythmTrial[] => (Array.isArray(record.trials) ? record.trials : []);

function coinsOf(record: SessionRecord): number {
  return typeof record.coins === 'number' ? record.coins : 0;
}

export function trendValue(record: SessionRecord): number | undefined {
  const kind = sessionKind(record);
  if (kind === 'drive') return coinsOf(record);
  if (kind === 'color') return colorSummary(trialsOf(record), record.colorConfig as ColorSettings | undefined).goAccuracy;
  const trials = trialsOf(record);
  if (!trials.some((t) => t.inputSource !== 'none')) return undefined;
  return scoreRhythmTrials(trials).medianReactionTime;
}

export function heroValue(record: SessionRecord): number {
  const kind = sessionKind(record);
  if (kind === 'drive') return coinsOf(record);
  if (kind === 'color') return trendValue(record) ?? 0;
  return scoreRhythmTrials(trialsOf(record)).accuracy;
}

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

const units: Record<SessionKind, string> = { rhythm: '毫秒', color: '%', drive: '枚' };

function valueText(value: number | undefined, kind: SessionKind): string {
  if (value === undefined) return '—';
  const unit = units[kind];
  return unit === '%' ? `${value}%` : `${value} ${unit}`;
}

function comparable(record: SessionRecord, other: SessionRecord, kind: SessionKind): boolean {
  if (other.task !== record.task || isAssessmentRecord(other)) return false;
  if (kind !== 'rhythm') return true;
  if (record.rhythmLevel !== undefined && record.rhythmLevel !== null && record.rhythmLevel !== 0) {
    return other.rhythmLevel === record.rhythmLevel;
  }
  const free = other.rhythmLevel === undefined || other.rhythmLevel === null || other.rhythmLevel === 0;
  return free && other.bpm === record.bpm && other.startLevel === record.startLevel;
}

function firstChangeTile(kind: SessionKind, first: number | undefined, current: number | undefined, points: number): StatTile {
  const fallback: StatTile = { value: '—', label: '比第一次进步' };
  if (first === undefined || current === undefined || points < 2) return fallback;
  if (kind === 'rhythm') {
    if (first <= 0) return fallback;
    const p = Math.round(((first - current) / first) * 100);
    return p >= 0
      ? { value: `↓ ${p}%`, label: '比第一次更准', good: true }
      : { value: `↑ ${Math.abs(p)}%`, label: '比第一次误差大', good: false };
  }
  const d = current - first;
  return { value: `${d >= 0 ? '+' : ''}${d}${kind === 'color' ? '%' : ' 枚'}`, label: '比第一次', good: d >= 0 };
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
    compare = { label: '中位误差', value: `${current} 毫秒`, ...(delta ? { delta } : {}), good: previous === undefined || current <= previous };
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

export function sessionResultStats(record: SessionRecord, history: SessionRecord[], now: Date = new Date()): ResultStats {
  const kind = sessionKind(record);
  const own = [...history.filter((r) => r.id !== record.id), record].filter((r) => r.participantId === record.participantId);
  const rounds = own
    .filter((r) => comparable(record, r, kind))
    .sort((a, b) => (a.startedAt === b.startedAt ? 0 : a.startedAt < b.startedAt ? -1 : 1));
  const earlier = rounds.filter((r) => r.id !== record.id && !(r.startedAt > record.startedAt));
  const points = rounds.flatMap((r) => {
    const value = trendValue(r);
    return value === undefined ? [] : [{ at: r.startedAt, value }];
  });
  const current = trendValue(record);
  const previous = [...earlier].reverse().map(trendValue).find((v) => v !== undefined);
  const first = points[0]?.value;
  const higherBetter = kind !== 'rhythm';
  const values = points.map((p) => p.value);
  const best = values.length === 0 ? undefined : higherBetter ? Math.max(...values) : Math.min(...values);
  const recentAverage = values.length === 0 ? undefined : roundedMean(values.slice(-5));
  const hero = heroValue(record);

  const summary: StatTile[] = [
    firstChangeTile(kind, first, current, points.length),
    { value: valueText(recentAverage, kind), label: '近 5 次平均' },
    { value: valueText(best, kind), label: '个人最佳' },
  ];
  const trend = {
    ...(kind === 'rhythm'
      ? { title: '中位误差趋势', hint: '越低越准', unit: 'ms' }
      : kind === 'color'
        ? { title: '拍击正确率趋势', hint: '越高越好', unit: '%' }
        : { title: '金币趋势', hint: '越高越好', unit: '枚' }),
    higherBetter,
    points,
  };
  const common = {
    heroValue: hero,
    newBest: earlier.length > 0 && earlier.every((r) => hero > heroValue(r)),
    trend,
    summary,
    sessionNumber: rounds.length,
    streakDays: currentStreakDays(own, now),
  };

  if (kind === 'drive') {
    const drive = driveSummary(trialsOf(record));
    const collisions = typeof record.collisions === 'number' ? record.collisions : drive.collisions;
    return {
      ...common,
      heroLabel: '金币得分',
      heroUnit: '枚',
      ...(previous === undefined
        ? {}
        : {
            compare: {
              label: '上次',
              value: `${previous} 枚`,
              delta: `${hero >= previous ? '多' : '少'} ${Math.abs(hero - previous)} 枚`,
              good: hero >= previous,
            },
          }),
      tiles: [
        { value: `${Math.round(record.durationSeconds)} 秒`, label: '行驶时间' },
        { value: `${drive.decisionRate}%`, label: '道路判断正确' },
        { value: `${collisions} / 3`, label: '碰撞' },
      ],
    };
  }
  if (kind === 'color') {
    const color = colorSummary(trialsOf(record), record.colorConfig as ColorSettings | undefined);
    const diff = current !== undefined && previous !== undefined ? current - previous : undefined;
    return {
      ...common,
      heroLabel: '该拍时拍对',
      heroUnit: '%',
      ...(diff === undefined ? {} : { compare: { label: '比上次', value: `${diff >= 0 ? '+' : ''}${diff}%`, good: diff >= 0 } }),
      tiles: [
        { value: color.stopCount === 0 ? '—' : `${color.stopAccuracy}%`, label: '该停时停对' },
        color.reactionCount > 0
          ? { value: `${color.reactionMs} ms`, label: '反应时间' }
          : { value: color.timingCount > 0 ? `${color.timingMs} ms` : '—', label: '跟拍偏差' },
        { value: String(color.bestStreak), label: '最长连续正确' },
      ],
    };
  }
  const details = rhythmDetails(record, current, previous);
  return {
    ...common,
    heroLabel: '节拍正确率',
    heroUnit: '%',
    ...(details.compare ? { compare: details.compare } : {}),
    tiles: details.tiles,
    ...(details.distribution ? { distribution: details.distribution } : {}),
  };
}
