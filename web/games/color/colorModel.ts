// The parts of the colour-game settings that summaries and goals read. Records
// keep the settings as they were, so every reader tolerates older shapes.

export type ColorTask = 'sync' | 'select' | 'reaction';

export interface ColorSettings {
  level: number;
  mode: 'react' | 'inhibit' | string;
  play: 'challenge' | 'practice' | string;
  colorMode?: string;
  target?: string;
  palette?: string[];
  input: 'single' | 'sides' | string;
  feedbackSound?: boolean;
  switchEvery?: number;
  toleranceMs?: number;
  task?: ColorTask | string;
  difficulty?: string;
  randomPositions?: boolean;
  reactionWindowMs?: number;
  targetPercent?: number;
  alternateRules?: boolean;
  replaySeed?: number;
  [key: string]: unknown;
}

export function colorTaskOf(settings: Pick<ColorSettings, 'task' | 'mode'>): ColorTask {
  if (settings.task === 'sync' || settings.task === 'select' || settings.task === 'reaction') return settings.task;
  return settings.mode === 'react' ? 'reaction' : 'select';
}

export function colorAlternatesRules(settings: ColorSettings): boolean {
  return colorTaskOf(settings) !== 'sync' && settings.level === 10 && settings.alternateRules !== false;
}

/** Good answers a round must collect, by the difficulty preset last applied. */
export function colorGoalCount(settings: Pick<ColorSettings, 'difficulty'>): number {
  if (settings.difficulty === 'challenge') return 30;
  if (settings.difficulty === 'advanced') return 20;
  return 12;
}
