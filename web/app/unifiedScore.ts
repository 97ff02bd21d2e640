import { roundTenths } from '../lib/numbers';
import { answeredBeats } from '../records/sessionScoring';
import { descriptorOf, isRhythmTaskOrLegacy, scoreRecord } from './gameRegistry';
import type { SessionMetrics, SessionRecord } from '../records/trainingTypes';

export type ScoreAxis = 'precision' | 'speed' | 'stability';
export type Grade = 'S' | 'A' | 'B' | 'C' | 'D';

export interface UnifiedScore {
  total: number | null;
  grade: Grade;
  gradeLabel: string;
  gradeToken: string;
  axes: Record<ScoreAxis, number | null>;
}

export const scoreAxes: Array<{ key: ScoreAxis; label: string; hint: string; token: string }> = [
  { key: 'precision', label: '控制精度', hint: '做得准不准', token: '--cv-axis-precision' },
  { key: 'speed', label: '反应速度', hint: '反应快不快', token: '--cv-axis-speed' },
  { key: 'stability', label: '稳定性', hint: '发挥稳不稳', token: '--cv-axis-stability' },
];

export const axisWeights: Record<ScoreAxis, number> = { precision: 0.4, speed: 0.2, stability: 0.4 };

export const grades: Array<{ grade: Grade; min: number; label: string; token: string }> = [
  { grade: 'S', min: 90, label: '卓越', token: '--cv-grade-s' },
  { grade: 'A', min: 80, label: '优秀', token: '--cv-grade-a' },
  { grade: 'B', min: 65, label: '良好', token: '--cv-grade-b' },
  { grade: 'C', min: 50, label: '合格', token: '--cv-grade-c' },
  { grade: 'D', min: 0, label: '待提升', token: '--cv-grade-d' },
];

const usable = (v: number | null | undefined): v is number => typeof v === 'number' && Number.isFinite(v);

export function computeUnifiedScore(values: Record<ScoreAxis, number | null>, weights: Record<ScoreAxis, number>): UnifiedScore {
  const present = scoreAxes.map((a) => a.key).filter((k) => usable(values[k]) && weights[k] > 0);
  const axes = {
    precision: usable(values.precision) ? Math.round(values.precision) : null,
    speed: usable(values.speed) ? Math.round(values.speed) : null,
    stability: usable(values.stability) ? Math.round(values.stability) : null,
  };
  if (present.length === 0) return { total: null, grade: 'D', gradeLabel: '数据不足', gradeToken: '--cv-grade-d', axes };
  const weightSum = present.reduce((s, k) => s + weights[k], 0);
  const total = roundTenths(present.reduce((s, k) => s + (values[k] as number) * weights[k], 0) / weightSum);
  const row = gradeOf(total);
  return { total, grade: row.grade, gradeLabel: row.label, gradeToken: row.token, axes };
}

/** The grade a total earns. */
export function gradeOf(total: number): (typeof grades)[number] {
  return grades.find((g) => total >= g.min) ?? grades[grades.length - 1];
}

/** Beats with a tap; a spread needs at least two of them. */
const minimumBeatsForSpread = 2;

/**
 * The session's three-axis score. `answeredBeats` tells a spread of 0 from
 * two or more beats (perfectly steady) apart from no spread at all.
 */
export function unifiedScoreForSession(
  _edition: 'rhythm',
  _task: string,
  metrics: SessionMetrics,
  answeredBeatCount?: number,
): UnifiedScore {
  const precision = usable(metrics.accuracy) ? Math.min(100, Math.max(0, metrics.accuracy)) : null;
  const sd = metrics.timingSdMs;
  let stability: number | null = null;
  if (usable(sd) && sd > 0) {
    stability = Math.round(Math.min(100, Math.max(20, 100 - ((sd - 40) * 80) / 120)));
  } else if (sd === 0 && (answeredBeatCount ?? 0) >= minimumBeatsForSpread) {
    stability = 100;
  }
  return computeUnifiedScore({ precision, speed: null, stability }, axisWeights);
}

/** Score of a stored record, counting its answered beats where the task is scored from beats. */
export function unifiedScoreForRecord(record: SessionRecord): UnifiedScore {
  // a game with a scorer of its own is not scored from beats
  const beatScored = isRhythmTaskOrLegacy(record.task) && descriptorOf(record.task)?.score === undefined;
  const beats = beatScored && Array.isArray(record.trials) ? answeredBeats(record.trials).length : 0;
  return unifiedScoreForSession('rhythm', record.task, scoreRecord(record), beats);
}
