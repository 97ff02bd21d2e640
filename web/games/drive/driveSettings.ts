// The drive game's settings: option tables, defaults, normalisation with the
// older format's rule, the three presets, and the settings' road timing.

export type DriveMode = 'single' | 'hands' | 'pedals' | 'dual';
export type DriveTask = 'free' | 'rhythm' | 'reaction';
export type DriveSpeed = 'slow' | 'normal' | 'fast';
export type DriveProgression = 'fixed' | 'ramp';
export type DriveRoute = 'fixed' | 'random';

// A type alias (not an interface) so that it fits the host's loose record shape.
export type DriveSettings = {
  mode: DriveMode;
  difficulty: number;
  speed: DriveSpeed;
  durationSeconds: number;
  task: DriveTask;
  progression: DriveProgression;
  route: DriveRoute;
  seed: number;
  bpm: number;
  toleranceMs: number;
  goalCount: number;
  challengeRules?: 'rapid';
};

/** Settings as older records may hold them: every key may be missing. */
export type DriveSettingsLike = Partial<DriveSettings>;

export interface DriveOption<V extends string> {
  value: V;
  title: string;
  detail: string;
}

export const driveModes: DriveOption<DriveMode>[] = [
  { value: 'single', title: '单掌换道', detail: '拍一下换道，不拍保持' },
  { value: 'hands', title: '双掌选道', detail: '左手选左道，右手选右道' },
  { value: 'pedals', title: '双脚选道', detail: '左脚选左道，右脚选右道' },
  { value: 'dual', title: '双车控制', detail: '左侧控制金车，右侧控制蓝车' },
];

export const driveTasks: DriveOption<DriveTask>[] = [
  { value: 'free', title: '自主驾车', detail: '提前选道，收集金币和避障' },
  { value: 'rhythm', title: '按拍换道', detail: '看清路线，在鼓点换道' },
  { value: 'reaction', title: '信号反应', detail: '方向提示出现后，尽快换道' },
];

export const driveDifficultyLabels: Record<number, string> = { 1: '入门', 2: '进阶', 3: '挑战' };
export const driveSpeedLabels: Record<DriveSpeed, string> = { slow: '慢速', normal: '标准', fast: '快速' };

export const defaultDriveSettings: DriveSettings = {
  mode: 'single',
  difficulty: 1,
  speed: 'slow',
  durationSeconds: 60,
  task: 'free',
  progression: 'fixed',
  route: 'random',
  seed: 271828,
  bpm: 60,
  toleranceMs: 160,
  goalCount: 10,
};

export const MAX_DRIVE_SEED = 2147483647;
const RAPID_TOLERANCE = { min: 40, max: 55, fallback: 55 };
const TOLERANCE = { min: 40, max: 180, fallback: 160 };

/** A finite number rounded (halves up) and limited; anything else takes the fallback. */
function clampInt(value: unknown, min: number, max: number, fallback: number): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return fallback;
  return Math.min(max, Math.max(min, Math.round(value)));
}

function oneOf<V extends string>(value: unknown, options: readonly V[], fallback: V): V {
  return options.includes(value as V) ? (value as V) : fallback;
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

export function normalizeDriveSettings(input: unknown): DriveSettings {
  const raw = isRecord(input) ? input : {};
  // Settings written before the task existed: free driving that speeds up, no time limit.
  const legacy = !('task' in raw);
  const difficulty = clampInt(raw.difficulty, 1, 3, 1);
  const task = oneOf(raw.task, ['free', 'rhythm', 'reaction'] as const, 'free');
  const rapid = difficulty === 3 && raw.challengeRules === 'rapid';
  const tolerance = rapid ? RAPID_TOLERANCE : TOLERANCE;
  const settings: DriveSettings = {
    mode: oneOf(raw.mode, ['single', 'hands', 'pedals', 'dual'] as const, 'single'),
    difficulty,
    speed: oneOf(raw.speed, ['slow', 'normal', 'fast'] as const, 'slow'),
    durationSeconds: clampInt(raw.durationSeconds, 0, 3600, legacy ? 0 : 60),
    task,
    progression: task === 'free' && (legacy || raw.progression === 'ramp') ? 'ramp' : 'fixed',
    route: raw.route === 'random' ? 'random' : 'fixed',
    seed: legacy && raw.seed === undefined ? 0 : clampInt(raw.seed, 1, MAX_DRIVE_SEED, 271828),
    bpm: clampInt(raw.bpm, 30, 100, 60),
    toleranceMs: clampInt(raw.toleranceMs, tolerance.min, tolerance.max, tolerance.fallback),
    goalCount: clampInt(raw.goalCount, 3, 100, 10),
  };
  if (rapid) settings.challengeRules = 'rapid';
  return settings;
}

const presets: Record<number, Pick<DriveSettings, 'mode' | 'durationSeconds' | 'progression' | 'toleranceMs' | 'goalCount'>> = {
  1: { mode: 'single', durationSeconds: 60, progression: 'fixed', toleranceMs: 160, goalCount: 10 },
  2: { mode: 'hands', durationSeconds: 60, progression: 'fixed', toleranceMs: 120, goalCount: 10 },
  3: { mode: 'dual', durationSeconds: 90, progression: 'fixed', toleranceMs: 55, goalCount: 5 },
};

/** The difficulty preset over the current settings; only difficulty 3 keeps the rapid rules. */
export function drivePreset(difficulty: number, current: DriveSettingsLike): DriveSettings {
  const level = clampInt(difficulty, 1, 3, 1);
  return normalizeDriveSettings({ ...current, ...presets[level], difficulty: level, challengeRules: 'rapid' });
}

export function driveIsRapidChallenge(settings: DriveSettingsLike): boolean {
  return settings.difficulty === 3 && settings.challengeRules === 'rapid';
}

export function driveChangeLineLeadMs(settings: DriveSettingsLike): number {
  return driveIsRapidChallenge(settings) ? 200 : 400;
}

export function driveTravelMs(settings: DriveSettingsLike): number {
  if (settings.speed === 'slow') return 7000;
  if (settings.speed === 'fast') return 3800;
  return 5200;
}

export function driveTaskOf(settings: DriveSettingsLike): DriveTask {
  return settings.task ?? 'free';
}

export function driveUsesRamp(settings: DriveSettingsLike): boolean {
  return driveTaskOf(settings) === 'free' && (settings.progression ?? 'ramp') === 'ramp';
}

const STAGE_MS = 20000;
const RAMP_END_MS = 160000;
const RAMP_TOP_SPEED = 2.2;
const RAMP_RATE = 0.15 / STAGE_MS;

function difficultyOf(settings: DriveSettingsLike): number {
  return clampInt(settings.difficulty, 1, 3, 1);
}

export function driveLevelAt(settings: DriveSettingsLike, t: number): number {
  const difficulty = difficultyOf(settings);
  if (!driveUsesRamp(settings)) return difficulty;
  return Math.min(10, difficulty + Math.floor(Math.max(0, t) / STAGE_MS));
}

/** Road lengths travelled by run time t. */
export function driveProgress(settings: DriveSettingsLike, t: number): number {
  const travel = driveTravelMs(settings);
  const time = Math.max(0, t);
  if (!driveUsesRamp(settings)) return time / travel;
  const c = Math.min(time, RAMP_END_MS);
  return (c + (RAMP_RATE / 2) * c * c + RAMP_TOP_SPEED * Math.max(0, time - RAMP_END_MS)) / travel;
}

/** The run time at which the progress reaches p; the inverse of driveProgress. */
export function driveTimeAtProgress(settings: DriveSettingsLike, p: number): number {
  const travel = driveTravelMs(settings);
  const progress = Math.max(0, p);
  if (!driveUsesRamp(settings)) return progress * travel;
  const rampEnd = driveProgress(settings, RAMP_END_MS);
  if (progress > rampEnd) return RAMP_END_MS + ((progress - rampEnd) * travel) / RAMP_TOP_SPEED;
  return (Math.sqrt(1 + 2 * RAMP_RATE * progress * travel) - 1) / RAMP_RATE;
}

export function driveTaskTitle(settings: DriveSettingsLike): string {
  const task = driveTaskOf(settings);
  return driveTasks.find((t) => t.value === task)?.title ?? driveTasks[0].title;
}

/** A fresh seed for a random route. */
export function randomDriveSeed(random: () => number = Math.random): number {
  return 1 + Math.floor(random() * (MAX_DRIVE_SEED - 1));
}
