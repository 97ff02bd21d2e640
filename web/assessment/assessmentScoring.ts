// Scores a stored assessment run from its taps: one counted tap per due
// target (the nearest in its beat slot), the rest extra taps.
import type { RhythmTrial } from '../records/trainingTypes';
import { largestRemainderPercents } from '../lib/numbers';
import {
  ASSESSMENT_BEAT_MS, ASSESSMENT_TIMELINE_MS, TIMING_EPSILON_MS, assessmentProtocol, assessmentTargetTime,
  isAdmissibleTap, isFiniteNumber, isObject, isProtocolIntact, isTapTimingTrusted, type AssessmentTap,
} from './assessmentProtocol';

export interface AssessmentScore {
  targetCount: number;
  matchedCount: number;
  hitCount: number;
  missedCount: number;
  extraCount: number;
  earlyCount: number;
  lateCount: number;
  exactCount: number;
  hitRate: number | null;
  earlyRate: number | null;
  lateRate: number | null;
  exactRate: number | null;
  directionLabel: string;
  validTiming: boolean;
  completed: boolean;
  trials: RhythmTrial[];
}

export const directionLabels = {
  notCompleted: '本次评估没做完',
  timingInvalid: '设备记录的拍击时间需要检查',
  noTaps: '没记录到可计入的拍击',
  mostlyExact: '跟鼓点同时拍的次数最多',
  moreEarly: '拍早的比拍晚的多',
  moreLate: '拍晚的比拍早的多',
  even: '拍早和拍晚的次数一样多',
} as const;

export function assessmentTrial(tap: AssessmentTap, targetMs: number, id: string, extra: boolean): RhythmTrial {
  const raw = tap.atMs - targetMs;
  const error = Math.abs(raw) <= TIMING_EPSILON_MS ? 0 : raw;
  const trial: RhythmTrial = {
    id,
    expectedAtMs: targetMs,
    tapAtMs: tap.atMs,
    timingErrorMs: error,
    correct: !extra && Math.abs(error) <= assessmentProtocol.targetWindowMs + TIMING_EPSILON_MS,
    reactionTimeMs: Math.abs(error),
    answeredAt: '',
    inputSource: tap.source,
  };
  if (tap.latencyMs !== undefined) trial.inputLatencyMs = tap.latencyMs;
  if (tap.deviceName !== undefined) trial.inputDeviceName = tap.deviceName;
  if (tap.connectionInterrupted !== undefined) trial.inputConnectionInterrupted = tap.connectionInterrupted;
  if (extra) trial.extraTap = true;
  return trial;
}

function missedTrial(k: number, targetMs: number): RhythmTrial {
  return {
    id: `assessment-beat-${k}`,
    expectedAtMs: targetMs,
    tapAtMs: targetMs,
    timingErrorMs: 0,
    correct: false,
    reactionTimeMs: 0,
    answeredAt: '',
    inputSource: 'none',
  };
}

export { largestRemainderPercents };

export function scoreAssessment(data: unknown): AssessmentScore {
  const d = isObject(data) ? data : {};
  const elapsedValid = isFiniteNumber(d.elapsedMs) && d.elapsedMs >= 0;
  const elapsed = elapsedValid ? Math.min(d.elapsedMs as number, ASSESSMENT_TIMELINE_MS) : 0;
  const completed = d.status === 'completed' && elapsed === ASSESSMENT_TIMELINE_MS;
  const targetCount = completed
    ? assessmentProtocol.targetCount
    : Math.min(assessmentProtocol.targetCount, Math.floor((elapsed + TIMING_EPSILON_MS) / ASSESSMENT_BEAT_MS));

  const taps = (Array.isArray(d.taps) ? d.taps : [])
    .filter((tap): tap is AssessmentTap => isAdmissibleTap(tap, elapsed))
    .map((tap, order) => ({ tap, order }))
    .sort((a, b) => a.tap.atMs - b.tap.atMs || a.order - b.order)
    .map(({ tap }) => tap);
  const validTiming = elapsedValid && isProtocolIntact(d) && taps.every(isTapTimingTrusted);

  const slots: AssessmentTap[][] = Array.from({ length: targetCount }, () => []);
  for (const tap of taps) {
    const k = Math.min(assessmentProtocol.targetCount - 1, Math.floor(tap.atMs / ASSESSMENT_BEAT_MS));
    if (k < targetCount) slots[k].push(tap);
  }

  const trials: RhythmTrial[] = [];
  let matchedCount = 0;
  let extraCount = 0;
  const counted: RhythmTrial[] = [];
  slots.forEach((slot, k) => {
    const target = assessmentTargetTime(k);
    if (slot.length === 0) {
      trials.push(missedTrial(k, target));
      return;
    }
    // Taps are already in time order, so a stable sort keeps the earlier tap first at equal distance.
    const byDistance = [...slot].sort((a, b) => Math.abs(a.atMs - target) - Math.abs(b.atMs - target));
    const [first, ...rest] = byDistance;
    const trial = assessmentTrial(first, target, `assessment-beat-${k}`, false);
    counted.push(trial);
    trials.push(trial);
    matchedCount += 1;
    rest.forEach((tap, j) => {
      trials.push(assessmentTrial(tap, target, `assessment-extra-${k}-${j}`, true));
      extraCount += 1;
    });
  });
  trials.sort((a, b) => a.expectedAtMs - b.expectedAtMs || a.tapAtMs - b.tapAtMs);

  const earlyCount = counted.filter((t) => t.timingErrorMs < 0).length;
  const lateCount = counted.filter((t) => t.timingErrorMs > 0).length;
  const exactCount = counted.length - earlyCount - lateCount;
  const hitCount = counted.filter((t) => t.correct).length;

  let directionLabel: string;
  if (!completed) directionLabel = directionLabels.notCompleted;
  else if (!validTiming) directionLabel = directionLabels.timingInvalid;
  else if (matchedCount === 0) directionLabel = directionLabels.noTaps;
  else if (exactCount > earlyCount && exactCount > lateCount) directionLabel = directionLabels.mostlyExact;
  else if (earlyCount > lateCount) directionLabel = directionLabels.moreEarly;
  else if (lateCount > earlyCount) directionLabel = directionLabels.moreLate;
  else directionLabel = directionLabels.even;

  const rated = completed && validTiming;
  const directionRates = rated && matchedCount > 0
    ? largestRemainderPercents([earlyCount, lateCount, exactCount], matchedCount)
    : null;
  return {
    targetCount,
    matchedCount,
    hitCount,
    missedCount: targetCount - matchedCount,
    extraCount,
    earlyCount,
    lateCount,
    exactCount,
    hitRate: rated ? Math.round((hitCount / targetCount) * 100) : null,
    earlyRate: directionRates ? directionRates[0] : null,
    lateRate: directionRates ? directionRates[1] : null,
    exactRate: directionRates ? directionRates[2] : null,
    directionLabel,
    validTiming,
    completed,
    trials,
  };
}
