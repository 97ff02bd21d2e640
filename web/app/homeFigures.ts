// The four figures home shows of the selected participant's history.
import type { SessionRecord } from '../records/trainingTypes';
import { trainingRounds } from './records';
import { rhythmStats, type RhythmTendency } from './rhythmStats';

export interface HomeFigures {
  /** Training rounds: every beat-game record but the assessments. */
  rounds: number;
  accuracy: number;
  tappedCount: number;
  medianAbsoluteError: number;
  tendency: RhythmTendency;
}

/** The figures of a participant's beat-game records (as the root hands them to home). */
export function homeFigures(sessions: readonly SessionRecord[]): HomeFigures {
  const rounds = trainingRounds(sessions);
  const stats = rhythmStats(rounds);
  return {
    rounds: rounds.length,
    accuracy: stats.accuracy,
    tappedCount: stats.tappedCount,
    medianAbsoluteError: stats.medianAbsoluteError,
    tendency: stats.tendency,
  };
}
