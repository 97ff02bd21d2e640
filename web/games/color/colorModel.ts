// The colour-cue game's model: palette, levels, tasks, presets and the
// settings record with its normalisation. Records keep the settings as they
// were, so every reader here tolerates older shapes.

export type ColorTask = 'sync' | 'select' | 'reaction';
export type ColorRule = 'react' | 'inhibit';
export type ColorPlay = 'challenge' | 'practice';
export type ColorTargetMode = 'fixed' | 'randomStart' | 'dynamic';
export type ColorInput = 'single' | 'sides';
export type ColorDifficulty = 'beginner' | 'advanced' | 'challenge' | 'custom';

/** Settings as stored in records; any of them may be an older shape. */
export interface ColorSettings {
  level: number;
  mode: ColorRule | string;
  play: ColorPlay | string;
  colorMode?: string;
  target?: string;
  palette?: string[];
  input: ColorInput | string;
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

/** Settings after normalisation: every field present and valid. */
export interface NormalColorSettings extends ColorSettings {
  level: number;
  mode: ColorRule;
  play: ColorPlay;
  colorMode: ColorTargetMode;
  target: string;
  palette: string[];
  input: ColorInput;
  feedbackSound: boolean;
  switchEvery: number;
  toleranceMs: number;
  task: ColorTask;
  difficulty: ColorDifficulty;
  randomPositions: boolean;
  reactionWindowMs: number;
  targetPercent?: number;
  alternateRules?: false;
  replaySeed?: number;
}

export interface PaletteColor {
  id: string;
  label: string;
  hex: string;
}

export const colorPalette: readonly PaletteColor[] = [
  { id: 'green', label: '绿色', hex: '#83c940' },
  { id: 'purple', label: '紫色', hex: '#9944e8' },
  { id: 'pink', label: '粉色', hex: '#f56ab5' },
  { id: 'blue', label: '蓝色', hex: '#429eeb' },
  { id: 'orange', label: '橙色', hex: '#ef9441' },
  { id: 'yellow', label: '黄色', hex: '#dec333' },
  { id: 'mint', label: '青绿色', hex: '#40c4a0' },
  { id: 'rose', label: '玫红色', hex: '#d94094' },
];

export const colorPaletteIds: readonly string[] = colorPalette.map((c) => c.id);

/** Each colour's look-alike partner, used from level 8 on. */
export const colorSimilarPairs: Readonly<Record<string, string>> = {
  pink: 'rose',
  rose: 'pink',
  green: 'mint',
  mint: 'green',
  orange: 'yellow',
  yellow: 'orange',
  purple: 'blue',
  blue: 'purple',
};

export interface ColorTaskOption {
  value: ColorTask;
  title: string;
  detail: string;
}

export const colorTasks: readonly ColorTaskOption[] = [
  { value: 'sync', title: '跟节拍', detail: '每拍跟着鼓点拍。' },
  { value: 'select', title: '自制力', detail: '看颜色，决定拍或停。' },
  { value: 'reaction', title: '反应力', detail: '看见目标，尽快拍。' },
];

export interface ColorLevel {
  level: number;
  name: string;
  detail: string;
  distractors: number;
  switchEvery: number;
}

export const colorLevels: readonly ColorLevel[] = [
  { level: 1, name: '认识毛球', detail: '3 种干扰色随机出现', distractors: 3, switchEvery: 0 },
  { level: 2, name: '找到目标', detail: '出现间隔随机，3 种干扰色', distractors: 3, switchEvery: 0 },
  { level: 3, name: '分清颜色', detail: '4 种干扰色随机出现', distractors: 4, switchEvery: 0 },
  { level: 4, name: '多色观察', detail: '5 种干扰色随机出现', distractors: 5, switchEvery: 0 },
  { level: 5, name: '专注目标', detail: '6 种干扰色随机出现', distractors: 6, switchEvery: 0 },
  { level: 6, name: '换个目标', detail: '5 种干扰，每 16 拍换目标', distractors: 5, switchEvery: 16 },
  { level: 7, name: '快速更新', detail: '6 种干扰，每 8 拍换目标', distractors: 6, switchEvery: 8 },
  { level: 8, name: '相近辨色', detail: '加入相近颜色，每 8 拍换目标', distractors: 7, switchEvery: 8 },
  { level: 9, name: '左右配合', detail: '增加左右手／脚判断', distractors: 7, switchEvery: 8 },
  { level: 10, name: '规则切换', detail: '左右判断，每 16 拍切换拍／停规则', distractors: 7, switchEvery: 8 },
];

/** The level row of a level number, held to 1..10. */
export function colorLevelOf(level: number): ColorLevel {
  const index = Number.isFinite(level) ? Math.min(10, Math.max(1, Math.round(level))) - 1 : 0;
  return colorLevels[index];
}

export const colorTargetPercents: readonly number[] = [25, 50, 75];
export const colorTargetPercentValues: readonly number[] = Array.from({ length: 13 }, (_, i) => 20 + i * 5);

export interface ColorDifficultyOption {
  value: Exclude<ColorDifficulty, 'custom'>;
  title: string;
  detail: string;
  level: number;
  task: ColorTask;
  input: ColorInput;
  toleranceMs: number;
  bpm: number;
}

export const colorDifficultyOptions: readonly ColorDifficultyOption[] = [
  { value: 'beginner', title: '入门', detail: '单规则跟拍，建立拍点', level: 1, task: 'sync', input: 'single', toleranceMs: 180, bpm: 60 },
  { value: 'advanced', title: '进阶', detail: '自制力，随机左右', level: 5, task: 'select', input: 'sides', toleranceMs: 150, bpm: 72 },
  { value: 'challenge', title: '挑战', detail: '换色与规则切换，完成 3 段', level: 10, task: 'select', input: 'sides', toleranceMs: 120, bpm: 84 },
];

export const defaultColorSettings: Readonly<NormalColorSettings> = Object.freeze({
  level: 1,
  mode: 'react',
  play: 'challenge',
  colorMode: 'dynamic',
  target: 'green',
  palette: [...colorPaletteIds],
  input: 'single',
  feedbackSound: true,
  switchEvery: 8,
  toleranceMs: 180,
  task: 'sync',
  difficulty: 'beginner',
  randomPositions: false,
  reactionWindowMs: 1000,
}) as Readonly<NormalColorSettings>;

export function colorById(id: string | undefined): PaletteColor | undefined {
  return colorPalette.find((c) => c.id === id);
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

const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/** Rounds to the nearest integer, then clamps; anything but a finite number gives the default. */
export function clampSettingNumber(value: unknown, fallback: number, min: number, max: number): number {
  if (!isFiniteNumber(value)) return fallback;
  return Math.min(max, Math.max(min, Math.round(value)));
}

function normalizePalette(value: unknown): string[] {
  if (!Array.isArray(value)) return [...colorPaletteIds];
  const ids: string[] = [];
  for (const id of value) {
    if (typeof id === 'string' && colorPaletteIds.includes(id) && !ids.includes(id)) ids.push(id);
  }
  return ids.length > 0 ? ids : ['green'];
}

const UINT32 = 4294967296;

export function normalizeColorSettings(value: unknown): NormalColorSettings {
  const raw = (typeof value === 'object' && value !== null ? value : {}) as Record<string, unknown>;
  const mode: ColorRule = raw.mode === 'inhibit' ? 'inhibit' : 'react';
  const palette = normalizePalette(raw.palette);
  const task: ColorTask =
    raw.task === 'sync' || raw.task === 'select' || raw.task === 'reaction' ? raw.task : mode === 'inhibit' ? 'select' : 'reaction';
  const difficulty: ColorDifficulty =
    raw.difficulty === 'beginner' || raw.difficulty === 'advanced' || raw.difficulty === 'challenge' ? raw.difficulty : 'custom';
  const settings: NormalColorSettings = {
    level: clampSettingNumber(raw.level, 1, 1, 10),
    mode,
    play: raw.play === 'practice' ? 'practice' : 'challenge',
    colorMode: raw.colorMode === 'fixed' || raw.colorMode === 'randomStart' ? raw.colorMode : 'dynamic',
    target: typeof raw.target === 'string' && palette.includes(raw.target) ? raw.target : palette[0],
    palette,
    input: raw.input === 'sides' ? 'sides' : 'single',
    feedbackSound: raw.feedbackSound !== false,
    switchEvery: clampSettingNumber(raw.switchEvery, 8, 4, 64),
    toleranceMs: clampSettingNumber(raw.toleranceMs, 180, 60, 400),
    task,
    difficulty,
    randomPositions: raw.randomPositions === true,
    reactionWindowMs: clampSettingNumber(raw.reactionWindowMs, 1000, 250, 2500),
  };
  if (isFiniteNumber(raw.targetPercent) && colorTargetPercentValues.includes(raw.targetPercent)) {
    settings.targetPercent = raw.targetPercent;
  }
  if (raw.alternateRules === false) settings.alternateRules = false;
  if (Number.isInteger(raw.replaySeed) && (raw.replaySeed as number) >= 0) {
    settings.replaySeed = (raw.replaySeed as number) % UINT32;
  }
  return settings;
}

export interface ColorPresetResult {
  config: NormalColorSettings;
  bpm: number;
  seconds: number;
}

export function colorDifficultyPreset(settings: unknown, difficulty: string): ColorPresetResult {
  const row =
    colorDifficultyOptions.find((o) => o.value === difficulty && o.value !== 'challenge') ??
    colorDifficultyOptions[colorDifficultyOptions.length - 1];
  const base = normalizeColorSettings(settings);
  delete base.targetPercent;
  delete base.alternateRules;
  delete base.replaySeed;
  const config: NormalColorSettings = {
    ...base,
    level: row.level,
    task: row.task,
    input: row.input,
    toleranceMs: row.toleranceMs,
    difficulty: row.value,
    mode: 'react',
    play: 'challenge',
    colorMode: 'dynamic',
    palette: [...colorPaletteIds],
    randomPositions: row.value !== 'beginner',
  };
  if (!config.palette.includes(config.target)) config.target = config.palette[0];
  return { config, bpm: row.bpm, seconds: 60 };
}
