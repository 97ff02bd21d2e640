// Two-hand settings as records store them, and the guided-stage filters the
// record builder needs. Pure.
import type { Hand } from '../../engine/keyBindings';

export type DualNoteValue = 'quarter' | 'eighth' | 'eighthTriplet' | 'sixteenth';
export type DualGuideStage = 'demo' | 'left' | 'right' | 'both';

export interface DualRhythmConfig {
  mode: string;
  practiceMode: string;
  presetId: string;
  cycleBeats: number;
  leftHits: number;
  rightHits: number;
  leftVoice: string;
  rightVoice: string;
  leftNote?: string;
  rightNote?: string;
  tapSoundEnabled?: boolean;
  [key: string]: unknown;
}

export interface DualNote {
  value: DualNoteValue;
  label: string;
  symbol: string;
  subdivision: number;
}

export const dualNotes: DualNote[] = [
  { value: 'quarter', label: '四分音符', symbol: '\u2669', subdivision: 1 },
  { value: 'eighth', label: '八分音符', symbol: '\u266A', subdivision: 2 },
  { value: 'eighthTriplet', label: '八分三连音', symbol: '\u266A\u2083', subdivision: 3 },
  { value: 'sixteenth', label: '十六分音符', symbol: '\u266C', subdivision: 4 },
];

/** The rhythm of one cycle. */
export interface DualPattern {
  id: string;
  label: string;
  cycleBeats: number;
  leftHits: number;
  rightHits: number;
  leftNote?: DualNoteValue;
  rightNote?: DualNoteValue;
}

export const dualPresets: DualPattern[] = [
  { id: 'sameFour', label: '双手同拍 4\uFF1A4', cycleBeats: 4, leftHits: 4, rightHits: 4 },
  { id: 'leftFourRightTwo', label: '左手快 4\uFF1A2', cycleBeats: 4, leftHits: 4, rightHits: 2 },
  { id: 'leftTwoRightFour', label: '右手快 2\uFF1A4', cycleBeats: 4, leftHits: 2, rightHits: 4 },
  { id: 'leftThreeRightTwo', label: '左三右二 3\uFF1A2', cycleBeats: 6, leftHits: 3, rightHits: 2 },
  { id: 'leftTwoRightThree', label: '左二右三 2\uFF1A3', cycleBeats: 6, leftHits: 2, rightHits: 3 },
];

export const defaultDualConfig: DualRhythmConfig = {
  mode: 'notation',
  practiceMode: 'guided',
  presetId: 'leftFourRightTwo',
  cycleBeats: 4,
  leftHits: 4,
  rightHits: 8,
  leftVoice: 'kick',
  rightVoice: 'snare',
  leftNote: 'quarter',
  rightNote: 'eighth',
  tapSoundEnabled: false,
};

export function dualNoteByValue(value: unknown): DualNote {
  return dualNotes.find((n) => n.value === value) ?? dualNotes[0];
}

/** Nearest integer (a half rounds up), then kept within min..max; a value that is no number counts as fallback. */
export function roundClamp(value: unknown, min: number, max: number, fallback: number = min): number {
  const n = typeof value === 'number' && Number.isFinite(value) ? Math.round(value) : fallback;
  return Math.min(max, Math.max(min, n));
}

export function normalizeDualConfig(config: DualRhythmConfig): DualRhythmConfig {
  const practiceMode =
    config.practiceMode === 'guided' || config.practiceMode === 'freePlay' ? config.practiceMode : 'free';
  if (config.mode === 'notation') {
    const left = dualNoteByValue(config.leftNote === undefined ? defaultDualConfig.leftNote : config.leftNote);
    const right = dualNoteByValue(config.rightNote === undefined ? defaultDualConfig.rightNote : config.rightNote);
    return {
      ...config,
      practiceMode,
      cycleBeats: 4,
      leftHits: 4 * left.subdivision,
      rightHits: 4 * right.subdivision,
      leftNote: left.value,
      rightNote: right.value,
      tapSoundEnabled: config.tapSoundEnabled === undefined ? false : config.tapSoundEnabled,
    };
  }
  const cycleBeats = roundClamp(config.cycleBeats, 2, 8, defaultDualConfig.cycleBeats);
  return {
    ...config,
    practiceMode,
    cycleBeats,
    leftHits: roundClamp(config.leftHits, 1, cycleBeats, defaultDualConfig.leftHits),
    rightHits: roundClamp(config.rightHits, 1, cycleBeats, defaultDualConfig.rightHits),
  };
}

export function dualStageHands(stage: unknown): Hand[] {
  if (stage === 'left') return ['left'];
  if (stage === 'right') return ['right'];
  if (stage === 'both') return ['left', 'right'];
  return [];
}

/** The trials a guided record keeps: those of a stage played by the trainee's hand. */
export function guidedScoredTrials<T extends object>(trials: T[]): T[] {
  return trials.filter((t) => {
    const { guidanceStage, hand } = t as { guidanceStage?: unknown; hand?: unknown };
    return guidanceStage !== undefined && dualStageHands(guidanceStage).includes(hand as Hand);
  });
}

