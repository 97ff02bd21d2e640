import { roundedMean, roundedMedian, percent } from '../lib/numbers';
import { descriptorOf, isRhythmTaskOrLegacy } from './gameRegistry';
import type { RhythmTrial, SessionRecord } from '../records/trainingTypes';
import { isAssessmentRecord } from '../records/assessmentRecords';

export type RhythmTendency = '快慢相近' | '偏快' | '偏慢' | '暂无数据';

export interface RhythmStats {
  sessionCount: number;
  trialCount: number;
  correctCount: number;
  accuracy: number;
  tappedCount: number;
  medianAbsoluteError: number;
  earlyCount: number;
  lateCount: number;
  averageEarlyMs: number;
  averageLateMs: number;
  tendency: RhythmTendency;
}

function beatTrialsOf(record: SessionRecord): RhythmTrial[] {
  const trials = Array.isArray(record.trials) ? record.trials : [];
  const own = descriptorOf(record.task)?.beatTrials;
  if (own) return own(trials);
  if (record.task === 'rhythmEnglish') {
    return trials.map((t) => (typeof t.timingCorrect === 'boolean' ? { ...t, correct: t.timingCorrect } : t));
  }
  return trials;
}

/** Whether a record's beat taps count: drive rounds and assessments never do. */
export const countsBeatTaps = (record: SessionRecord): boolean =>
  isRhythmTaskOrLegacy(record.task) && !descriptorOf(record.task)?.noBeatTaps && !isAssessmentRecord(record);

/** One round's beat trials: how many, how many right, how many tapped, and the timing error of each tap on a beat. */
export function beatTapsOf(record: SessionRecord): { trials: number; correct: number; tapped: number; errors: number[] } {
  const taps = { trials: 0, correct: 0, tapped: 0, errors: [] as number[] };
  for (const t of beatTrialsOf(record)) {
    taps.trials += 1;
    if (t.correct === true) taps.correct += 1;
    if (t.inputSource === 'none') continue;
    taps.tapped += 1;
    if (t.extraTap !== true) taps.errors.push(t.timingErrorMs);
  }
  return taps;
}

/** A participant's beat taps over many rounds; drive rounds and assessments never count. */
export function rhythmStats(records: SessionRecord[]): RhythmStats {
  const kept = records.filter(countsBeatTaps);
  let trialCount = 0;
  let correctCount = 0;
  let tappedCount = 0;
  const errors: number[] = [];
  for (const record of kept) {
    const taps = beatTapsOf(record);
    trialCount += taps.trials;
    correctCount += taps.correct;
    tappedCount += taps.tapped;
    for (const error of taps.errors) errors.push(error);
  }
  const early = errors.filter((e) => e < 0).map(Math.abs);
  const late = errors.filter((e) => e > 0);
  const tendency: RhythmTendency =
    errors.length === 0 ? '暂无数据' : early.length === late.length ? '快慢相近' : early.length > late.length ? '偏快' : '偏慢';
  return {
    sessionCount: kept.length,
    trialCount,
    correctCount,
    accuracy: percent(correctCount, trialCount),
    tappedCount,
    medianAbsoluteError: roundedMedian(errors.map(Math.abs)),
    earlyCount: early.length,
    lateCount: late.length,
    averageEarlyMs: roundedMean(early),
    averageLateMs: roundedMean(late),
    tendency,
  };
}
