// A colour round's figures as records and uploads store them.
import type { RhythmTrial, SessionMetrics } from '../../records/trainingTypes';
import { colorSummary } from './colorSummary';

/** Scored from the summary without settings, so the level goal does not decide `passed`. */
export function scoreColorTrials(trials: RhythmTrial[]): SessionMetrics {
  const summary = colorSummary(trials);
  return {
    ...summary,
    medianReactionTime: summary.reactionMs !== 0 ? summary.reactionMs : summary.timingMs,
    meanTimingError: 0,
    congruentAccuracy: summary.goAccuracy,
    incongruentAccuracy: summary.stopAccuracy,
  };
}
