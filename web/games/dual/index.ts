// Public surface of the two-hand games for the main interface.
export { default as DualRhythmGame, RhythmHandIcon, type DualRhythmGameProps } from './DualRhythmGame';
export { default as GuidedDualRhythmGame } from './GuidedDualRhythmGame';
export { default as FreeDrumGame } from './FreeDrumGame';
export { DualRhythmSettings, type DualRhythmSettingsProps } from './DualRhythmSettings';
export {
  defaultDualConfig, dualNoteByValue, dualNotes, dualPresets, dualStageHands, guidedScoredTrials,
  normalizeDualConfig, type DualGuideStage, type DualNote, type DualNoteValue, type DualPattern, type DualRhythmConfig,
} from './dualRhythmConfig';
export {
  dualCycleGrid, dualHitBeats, dualPatternForCycle, dualSchedule, dualStageBeats, isDualCycleStart, type DualTarget,
} from './dualPattern';
export { dualStageReviewText } from './dualReview';
export { dualTargetWindowMs, gradeDualHit, matchDualTap } from './dualMatching';
export type { DualRoundTrial } from './dualRound';
export { dualHandMotion, dualNoteTopPercent, type DualHandMotionState } from './dualScreenModel';
