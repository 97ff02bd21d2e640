// The common scoring of beat rounds; a game scored otherwise supplies its own scorer.
import { medianValue, percent } from '../lib/numbers';
import { DEFAULT_BPM } from '../lib/tempo';
import type { RhythmTrial, SessionMetrics, SessionRecord } from './trainingTypes';

type TrialLike = Pick<RhythmTrial, 'correct'> & Partial<RhythmTrial>;

/** Rounded percentage of trials marked correct; 0 without trials. */
export function percentCorrect(trials: TrialLike[]): number {
  return percent(trials.filter((t) => t.correct === true).length, trials.length);
}

export { medianValue };

/** Beats that got a tap: not extra taps, not missed. */
export function answeredBeats<T extends Partial<RhythmTrial>>(trials: T[]): T[] {
  return trials.filter((t) => t.extraTap !== true && t.inputSource !== 'none');
}

export function scoreRhythmTrials(trials: TrialLike[]): SessionMetrics {
  // A tap without a measured error has no timing to score (not a 0 ms hit).
  const errors = answeredBeats(trials)
    .map((t) => t.timingErrorMs)
    .filter((e): e is number => typeof e === 'number' && Number.isFinite(e));
  const mean = errors.length === 0 ? 0 : errors.reduce((s, e) => s + e, 0) / errors.length;
  const spread =
    errors.length >= 2
      ? Math.round(Math.sqrt(errors.reduce((s, e) => s + (e - mean) ** 2, 0) / (errors.length - 1)))
      : 0;
  const accuracy = percentCorrect(trials);
  return {
    completed: trials.length,
    correct: trials.filter((t) => t.correct === true).length,
    accuracy,
    timingSdMs: spread,
    medianReactionTime: medianValue(errors.map(Math.abs)),
    meanTimingError: Math.round(mean),
    congruentAccuracy: accuracy,
    incongruentAccuracy: accuracy,
  };
}

/** Rounds of tasks not of this program (older data): each trial a response or its absence. */
export function scoreResponseTrials(trials: TrialLike[]): SessionMetrics {
  const anyResponded = trials.some((t) => 'responded' in t);
  const timed = trials.filter((t) => t.correct === true && (!anyResponded || t.responded === true));
  return {
    completed: trials.length,
    correct: trials.filter((t) => t.correct === true).length,
    accuracy: percentCorrect(trials),
    medianReactionTime: medianValue(timed.map((t) => t.reactionTimeMs ?? 0)),
    commissions: trials.filter((t) => t.shouldRespond === false && t.responded === true).length,
    omissions: trials.filter((t) => t.shouldRespond === true && t.responded === false).length,
  };
}

/** The figures of one round of trials. */
export type TrialScorer = (trials: RhythmTrial[]) => SessionMetrics;

/** Scores a record with its task's scorer; a task without one is scored as responses. */
export function scoreSession(record: Pick<SessionRecord, 'trials'>, scorer: TrialScorer | undefined): SessionMetrics {
  const trials = Array.isArray(record.trials) ? record.trials : [];
  return (scorer ?? scoreResponseTrials)(trials);
}

function englishUnit(protocolVersion: unknown): string {
  if (protocolVersion === 'rhythm-english-v1') return '题';
  if (protocolVersion === 'rhythm-english-v3') return '次回应';
  return '拍';
}

/** One line of duration and tempo; drive records have a line of their own. */
export function sessionSummaryLine(record: SessionRecord): string {
  const seconds = Math.round(record.durationSeconds);
  if (record.task === 'rhythmEnglish') {
    const level = (record.englishConfig as { level?: unknown } | undefined)?.level;
    const count = Array.isArray(record.trials) ? record.trials.length : 0;
    return `第 ${level} 级 · ${count} ${englishUnit(record.protocolVersion)} · ${seconds} 秒 · ${record.bpm} BPM`;
  }
  const configured = record.configuredDurationSeconds;
  const duration =
    configured === 0 ? `不限时 · 实际 ${seconds} 秒` : configured == null ? `${seconds} 秒` : `${configured} 秒`;
  return `${duration} · ${record.bpm ?? DEFAULT_BPM} BPM`;
}
