import { isValidAssessmentRecord, scoreAssessment } from '../assessment';
import { perHistory, perRecord } from '../records/recordMemo';
import type { SessionRecord } from '../records/trainingTypes';
import { beatTapsOf, countsBeatTaps } from './rhythmStats';
import { isEndedEarly } from './roundEnd';
import { roundFigures, type RoundFigures } from './roundFigures';
import { sessionTitle } from './taskCatalog';
import { unifiedScoreForRecord } from './unifiedScore';

/** What the assessment tab reads of an assessment's score. */
export interface AssessmentReading {
  completed: boolean;
  validTiming: boolean;
  hitRate: number | null;
}

/** A round's beat taps as the stage comparison pools them. */
export interface BeatTaps {
  trials: number;
  correct: number;
  /** The absolute timing error of each tap on a beat, in the order of the trials. */
  errors: number[];
}

/**
 * What the records view reads of a round besides its result figures: the
 * records view shows a history from these alone, so it needs no record read
 * until one is opened.
 */
export interface HistoryFigures extends RoundFigures {
  /** Seconds the round counts towards the time trained. */
  seconds: number;
  title: string;
  /** Tempo or length, and whether it ended early, as the list shows it. */
  pace: string;
  /** The unified score's total, where the round has one. */
  score: number | null;
  /** Only rounds whose taps count in the stage comparison have them. */
  beat?: BeatTaps;
  /** Only an assessment that passes its validity test has it. */
  reading?: AssessmentReading;
}

/** "{bpm} BPM" for a round with a tempo, else its rounded duration in seconds; " · 提前结束" for a round ended early. */
export function recordPaceText(record: SessionRecord): string {
  const pace = typeof record.bpm === 'number' && record.bpm !== 0
    ? `${record.bpm} BPM`
    : `${Math.round(typeof record.durationSeconds === 'number' ? record.durationSeconds : 0)} 秒`;
  return isEndedEarly(record) ? `${pace} · 提前结束` : pace;
}

function pooledTapsOf(record: SessionRecord): BeatTaps {
  const { trials, correct, errors } = beatTapsOf(record);
  return { trials, correct, errors: errors.map(Math.abs) };
}

function readingOf(record: SessionRecord): AssessmentReading {
  const { completed, validTiming, hitRate } = scoreAssessment(record.rhythmAssessment);
  return { completed, validTiming, hitRate };
}

/** A record's history figures, worked out once: stored records never change. */
export const historyFigures = perRecord((record: SessionRecord): HistoryFigures => ({
  ...roundFigures(record),
  seconds: typeof record.durationSeconds === 'number' ? record.durationSeconds : 0,
  title: sessionTitle(record),
  pace: recordPaceText(record),
  score: unifiedScoreForRecord(record).total,
  ...(countsBeatTaps(record) ? { beat: pooledTapsOf(record) } : {}),
  ...(isValidAssessmentRecord(record) ? { reading: readingOf(record) } : {}),
}));

/** The history figures of a history's records, in its order; the same list for the same records. */
export const historyFiguresOf = perHistory((records: readonly SessionRecord[]): HistoryFigures[] => records.map(historyFigures));
