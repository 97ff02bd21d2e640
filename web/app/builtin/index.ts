// The two games built into the main interface, and their pre-start countdown.
export { BeatHitGame } from './BeatHitGame';
export { ContinueGame } from './ContinueGame';
export type { BuiltinGameProps } from './builtinGameProps';
export { PreStartCountdown } from './PreStartCountdown';
export { usePreStartCountdown } from './usePreStartCountdown';
export { continueCycle, continueCycleSummary, isSilentBeat, silentBeatTrials } from './continueCycle';
