// Display components shared by the beat games.
export { BeatsCounter, type BeatsCounterProps } from './BeatsCounter';
export { ComboCounter } from './ComboCounter';
export { FeedbackText, type FeedbackTextProps } from './FeedbackText';
export { LeadInCountdown } from './LeadInCountdown';
export { PauseDialog, PauseOverlay, type PausableRound, type PauseChoice, type PauseDialogProps, type PauseOverlayProps } from './PauseOverlay';
export { beatsProgress, type BeatsProgress } from './beatsProgress';
export { feedbackErrorMs, feedbackTitle, meterPercent } from './feedbackParse';
