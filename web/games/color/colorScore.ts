// A colour round's figures as records and uploads store them.
import type { RhythmTrial, SessionMetrics } from '../../records/trainingTypes';
import { colorSummary } from './colorSummary';

/** The cues whose taps are timed to the beat: go cues of the rhythm task (older records: of the inhibit mode). */
export function colorBeatTrials(trials: RhythmTrial[]): RhythmTrial[] {
  return trials.filter((t) => t.shouldRespond === true && (t.timingTask === undefined ? t.colorMode === 'inhibit' : t.timingTask === 'rhythm'));
}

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
