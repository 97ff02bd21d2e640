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

export function beatTrialsOf(record: SessionRecord): RhythmTrial[] {
  const trials = Array.isArray(record.trials) ? record.trials : [];
  const own = descriptorOf(record.task)?.beatTrials;
  if (own) return own(trials);
  if (record.task === 'rhythmEnglish') {
    return trials.map((t) => (typeof t.timingCorrect === 'boolean' ? { ...t, correct: t.timingCorrect } : t));
  }
  return trials;
}

/** A participant's beat taps over many rounds; drive rounds and assessments never count. */
export function rhythmStats(records: SessionRecord[]): RhythmStats {
  const kept = records.filter((r) => isRhythmTaskOrLegacy(r.task) && !descriptorOf(r.task)?.noBeatTaps && !isAssessmentRecord(r));
  // One pass over the trials: a long history holds a great many of them.
  let trialCount = 0;
  let correctCount = 0;
  let tappedCount = 0;
  const errors: number[] = [];
  for (const record of kept) {
    for (const t of beatTrialsOf(record)) {
      trialCount += 1;
      if (t.correct === true) correctCount += 1;
      if (t.inputSource === 'none') continue;
      tappedCount += 1;
      if (t.extraTap !== true) errors.push(t.timingErrorMs);
    }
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
