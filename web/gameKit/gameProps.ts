// What the training host hands each game component, and what the games hand back.
import type { RhythmTrial } from '../records/trainingTypes';
import type { SoundMode } from '../engine/audioVolumes';
import type { ColorSettings, DualRhythmConfig } from '../app/gameRegistry';

/** The drive game's settings as records keep them; the drive game owns the full shape. */
export interface DriveSettings {
  durationSeconds: number;
  difficulty: number;
  route?: string;
  seed?: number;
  [key: string]: unknown;
}

/** The drive game's account of one run. */
export interface DriveRunSummary {
  elapsedMs: number;
  totalTaps: number;
  distance: number;
  endReason: 'collisions' | 'completed' | 'stopped' | string;
  maxLevel: number;
}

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

export interface ColorGameProps {
  config: ColorSettings;
  bpm: number;
  durationSeconds: number;
  soundMode: SoundMode;
  musicVolume: number;
  effectsVolume: number;
  cancel: () => void;
  finish: (trials: RhythmTrial[], startedAt: string, elapsedMs: number, seed: number) => void;
}

export interface DriveGameProps {
  initialConfig?: DriveSettings;
  cancel: () => void;
  finish: (trials: RhythmTrial[], startedAt: string, config: DriveSettings, summary: DriveRunSummary) => void;
}
