// What the training host hands each game component, and what the games hand back.
import type { RhythmTrial } from '../records/trainingTypes';
import type { SoundMode } from '../engine/audioVolumes';

export type FinishRound = (trials: RhythmTrial[], startedAt: string) => void;

/** Properties of every engine game (fruit, drum, shooting, ball sports and the two built-in games). */
export interface EngineGameProps {
  startLevel: number;
  bpm: number;
  durationSeconds: number;
  soundMode: SoundMode;
  musicVolume: number;
  effectsVolume?: number;
  sport?: 'basketball' | 'soccer';
  scene?: 'cannon' | 'paintball';
  cancel: () => void;
  finish: FinishRound;
}
