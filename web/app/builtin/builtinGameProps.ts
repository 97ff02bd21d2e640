import type { RhythmTrial, SoundMode } from '../../engine';

/** What the training host hands each built-in game. */
export interface BuiltinGameProps {
  /** Judging level 1 to 3. */
  startLevel: number;
  bpm: number;
  /** Length of the round; 0 for an open-ended round. */
  durationSeconds: number;
  soundMode: SoundMode;
  /** Music volume in percent. */
  musicVolume: number;
  cancel: () => void;
  /** Called once with the trials to save and the round's ISO start time. */
  finish: (trials: RhythmTrial[], startedAt: string) => void;
}
