// What the training host hands the two-hand games.
import type { FinishRound } from '../../gameKit/gameProps';
import type { DualRhythmConfig } from './dualRhythmConfig';

export interface DualGameProps {
  startLevel: number;
  bpm: number;
  durationSeconds: number;
  effectsVolume: number;
  config: DualRhythmConfig;
  cancel: () => void;
  finish: FinishRound;
}

export interface FreeDrumGameProps {
  config: DualRhythmConfig;
  effectsVolume: number;
  cancel: () => void;
}
