import { percentCorrect, scoreRhythmTrials } from '../records/sessionScoring';
import type { RhythmTrial, SessionRecord } from '../records/trainingTypes';
import { isAssessmentRecord } from '../records/assessmentRecords';
import { perHistory, perRecord } from '../records/recordMemo';
import { recordSummaryOf } from './gameRegistry';
import { isBeatTask, levelOf, sessionAccuracy, sessionStars, starsForAccuracy } from './levels';
import { isEndedEarly } from './roundEnd';

/**
 * What the result view and the badges read of an earlier round, worked out
 * once from its record. Plain values only: they are kept beside the log, so a
 * round's result needs no earlier record read whole.
 */
export interface RoundFigures {
  id: string;
  participantId: string;
  task: string;
  startedAt: string;
  /** Rounds compared with each other share a key; an assessment has none. */
  key?: string;
  endedEarly: boolean;
  /** The trend chart's value, where the round has one. */
  trend?: number;
  /** The headline figure. */
  hero: number;
  assessment: boolean;
  threeStars: boolean;
  /** Taps that reached the round: answered beats and extra taps. */
  taps: number;
  /** Level 10 of a beat game cleared: at least one star there. */
  level10: boolean;
}

const trialsOf = (record: SessionRecord): RhythmTrial[] => (Array.isArray(record.trials) ? record.trials : []);

function computeTrendValue(record: SessionRecord): number | undefined {
  const own = recordSummaryOf(record);
  if (own) return own.trendValue(record);
  const trials = trialsOf(record);
  if (!trials.some((t) => t.inputSource !== 'none')) return undefined;
  return scoreRhythmTrials(trials).medianReactionTime;
}

function computeHeroValue(record: SessionRecord): number {
  const own = recordSummaryOf(record);
  return own ? own.heroValue(record) : percentCorrect(trialsOf(record));
}

// The result view compares each round with the whole history.
export const trendValue = perRecord(computeTrendValue);
export const heroValue = perRecord(computeHeroValue);

function isFreeLevel(level: unknown): boolean {
  return level === undefined || level === null || level === 0;
}

const keyPart = (value: unknown) => `${typeof value}:${String(value)}`;

/**
 * Rounds compared with each other share a key: the same task and, for beat
 * rounds without a summary of their own, the same level, or free play at the
 * same tempo and start level. An assessment has none.
 */
export function comparisonKey(record: SessionRecord): string | undefined {
  if (isAssessmentRecord(record)) return undefined;
  const task = keyPart(record.task);
  if (recordSummaryOf(record)) return task;
  if (!isFreeLevel(record.rhythmLevel)) return `${task}|level|${keyPart(record.rhythmLevel)}`;
  return `${task}|free|${keyPart(record.bpm)}|${keyPart(record.startLevel)}`;
}

/** A record's figures; stored records are never changed, so each is worked out once. */
export const roundFigures = perRecord((r: SessionRecord): RoundFigures => {
  const assessment = isAssessmentRecord(r);
  const key = comparisonKey(r);
  const trend = trendValue(r);
  return {
    id: r.id,
    participantId: r.participantId,
    task: r.task,
    startedAt: r.startedAt,
    ...(key === undefined ? {} : { key }),
    endedEarly: isEndedEarly(r),
    ...(trend === undefined ? {} : { trend }),
    hero: heroValue(r),
    assessment,
    threeStars: !assessment && sessionStars(r) === 3,
    taps: trialsOf(r).filter((t) => t.inputSource !== 'none').length,
    level10: !assessment && isBeatTask(r.task) && levelOf(r) === 10 && starsForAccuracy(sessionAccuracy(r)) > 0,
  };
});

/** The figures of a history's records, in its order; the same list for the same records. */
export const figuresOfRecords = perHistory((records: readonly SessionRecord[]): RoundFigures[] => records.map(roundFigures));

/**
 * A beat round's median error speaks for the round only when most beats were
 * hit: the median of the few taps of a 15 % round is no mark to be proud of.
 */
export function soundMark(round: Pick<RoundFigures, 'task' | 'hero'>): boolean {
  return recordSummaryOf(round) !== undefined || starsForAccuracy(round.hero) > 0;
}
