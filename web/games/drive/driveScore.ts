// A drive round's figures as records and uploads store them: its decision rate stands for accuracy.
import type { RhythmTrial, SessionMetrics } from '../../records/trainingTypes';
import { driveSummary } from './driveSummary';

export function scoreDriveTrials(trials: RhythmTrial[]): SessionMetrics {
  const { decisionRate } = driveSummary(trials);
  return {
    completed: trials.length,
    correct: trials.filter((t) => t.correct === true).length,
    accuracy: decisionRate,
    medianReactionTime: 0,
    meanTimingError: 0,
    congruentAccuracy: decisionRate,
    incongruentAccuracy: decisionRate,
  };
}
