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

/** A participant's beat taps over many rounds; drive rounds and assessments never count. */
export function rhythmStats(records: SessionRecord[]): RhythmStats {
  const kept = records.filter((r) => isRhythmTaskOrLegacy(r.task) && !descriptorOf(r.task)?.noBeatTaps && !isAssessmentRecord(r));
  const trials = kept.flatMap(beatTrialsOf);
  const correctCount = trials.filter((t) => t.correct === true).length;
  const tapped = trials.filter((t) => t.inputSource !== 'none');
  const errors = tapped.filter((t) => t.extraTap !== true).map((t) => t.timingErrorMs);
  const early = errors.filter((e) => e < 0).map(Math.abs);
  const late = errors.filter((e) => e > 0);
  const tendency: RhythmTendency =
    errors.length === 0 ? '暂无数据' : early.length === late.length ? '快慢相近' : early.length > late.length ? '偏快' : '偏慢';
  return {
    sessionCount: kept.length,
    trialCount: trials.length,
    correctCount,
    accuracy: percent(correctCount, trials.length),
    tappedCount: tapped.length,
    medianAbsoluteError: roundedMedian(errors.map(Math.abs)),
    earlyCount: early.length,
    lateCount: late.length,
    averageEarlyMs: roundedMean(early),
    averageLateMs: roundedMean(late),
    tendency,
  };
}
