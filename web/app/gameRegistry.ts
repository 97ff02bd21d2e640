// Every game of the program, one descriptor each, kept in the game's own
// folder. This is the only module of the main interface that reaches into a
// game's folder: a game joins the program by adding its descriptor here. A
// task whose game has no loader is shown on the home view but not offered; a
// task no game plays is unavailable.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { GameDescriptor, GameLoader, RecordSummary, ResultLines, TaskInfo } from '../gameKit/gameDescriptor';
import { beatBuilder, type BeatBuilder } from '../records/sessionRecords';
import { scoreRhythmTrials, scoreSession, type TrialScorer } from '../records/sessionScoring';
import type { SessionMetrics, SessionRecord } from '../records/trainingTypes';
import { colorGame } from '../games/color/descriptor';
import { driveGame } from '../games/drive/descriptor';
import { drumGame } from '../games/drum/descriptor';
import { dualGame } from '../games/dual/descriptor';
import { fruitGame } from '../games/fruit/descriptor';
import { shootingGame } from '../games/shooting/descriptor';
import { sportsGame } from '../sports/descriptor';
import { builtinGames } from './builtin/descriptor';

/** In the order the home view lists their tasks. */
export const gameDescriptors: readonly GameDescriptor[] = [
  builtinGames, driveGame, fruitGame, drumGame, sportsGame, shootingGame, colorGame, dualGame,
];

/** Every task of the program, in the home view's order. */
export const taskInfos: readonly TaskInfo[] = gameDescriptors.flatMap((d) => d.tasks);

/** A removed task whose records may still be stored; its rounds are scored and named as beats. */
const LEGACY_TASK = 'rhythmEnglish';
const LEGACY_UPLOAD_NAME = '节奏训练 · 英语切水果';

/** The game of a task; undefined for a task no game of the program plays. */
export function descriptorOf(task: string): GameDescriptor | undefined {
  return gameDescriptors.find((d) => d.tasks.some((t) => t.id === task));
}

export function taskInfoOf(task: string): TaskInfo | undefined {
  return taskInfos.find((t) => t.id === task);
}

/** Whether a game of the program plays the task. */
export function isRhythmTask(task: string): boolean {
  return descriptorOf(task) !== undefined;
}

/** A task of the program, or the removed one whose records still count. */
export function isRhythmTaskOrLegacy(task: string): boolean {
  return isRhythmTask(task) || task === LEGACY_TASK;
}

/** Rounds of the level map: levels, stars and the free or level choice. */
export function isBeatTask(task: string): boolean {
  return descriptorOf(task)?.beatTask === true;
}

/** The beat tasks, in the home view's order. */
export const beatTasks: readonly string[] = taskInfos.map((t) => t.id).filter(isBeatTask);

export function earnsStars(task: string): boolean {
  return descriptorOf(task)?.earnsStars === true;
}

/** The task's name in record packages, or undefined for a task without one. */
export function uploadNameOf(task: string): string | undefined {
  return task === LEGACY_TASK ? LEGACY_UPLOAD_NAME : taskInfoOf(task)?.uploadName;
}

/** The unit of a task's headline figure: its game's own, else a percentage. */
export function heroUnitOf(task: string): string {
  return descriptorOf(task)?.recordSummary?.heroUnit ?? '%';
}

/** The scorer of a task's rounds: its game's own, else beats; none for a task not of the program. */
export function scorerOf(task: string): TrialScorer | undefined {
  const descriptor = descriptorOf(task);
  if (descriptor) return descriptor.score ?? scoreRhythmTrials;
  return task === LEGACY_TASK ? scoreRhythmTrials : undefined;
}

/** A record's figures, scored as its game scores them. */
export function scoreRecord(record: Pick<SessionRecord, 'task' | 'trials'>): SessionMetrics {
  return scoreSession(record, scorerOf(record.task));
}

/** The common record builder of a beat task; undefined for a game that builds its own. */
export function beatRecordBuilder(task: string): BeatBuilder | undefined {
  const version = taskInfoOf(task)?.protocolVersion;
  return version === undefined ? undefined : beatBuilder(task, version);
}

/** The settings the root keeps for each task whose game has some, as each game starts them. */
export function initialGameConfigs(): Record<string, unknown> {
  return Object.fromEntries(gameDescriptors.flatMap((d) => (d.config ? d.tasks.map((t) => [t.id, d.config!.initial()]) : [])));
}

const defaultLoaders: Readonly<Record<string, GameLoader>> = Object.assign({}, ...gameDescriptors.map((d) => d.games));
const loaders: Record<string, GameLoader | undefined> = { ...defaultLoaders };

/** The component that plays a task, as the game's settings choose it. */
export function gameOfTask(task: string, config?: unknown): string | undefined {
  return descriptorOf(task)?.gameOf(task, config);
}

/** Whether a task can be opened: some game of it is part of the program. */
export function isTaskPlayable(task: string): boolean {
  const descriptor = descriptorOf(task);
  if (!descriptor) return false;
  const keys = descriptor.gamesOf?.(task) ?? [descriptor.gameOf(task)];
  return keys.some((key) => loaders[key] !== undefined);
}

/** How the result and records views read a round that is not scored as beat taps; undefined for beat rounds. */
export function recordSummaryOf(record: Pick<SessionRecord, 'task'>): RecordSummary | undefined {
  return descriptorOf(record.task)?.recordSummary;
}

/** The result lines a round's game writes itself. */
export function resultLinesOf(record: Pick<SessionRecord, 'task'>): ResultLines {
  return descriptorOf(record.task)?.resultLines ?? {};
}

const lazyCache = new Map<string, LazyExoticComponent<ComponentType<object>>>();

/** Puts a game's loader in place, or takes it out (tests load stand-ins this way). */
export function setGameLoader(key: string, load: GameLoader | undefined): void {
  loaders[key] = load;
  lazyCache.delete(key);
}

/** Puts the program's own loader of a game back. */
export function restoreGameLoader(key: string): void {
  setGameLoader(key, defaultLoaders[key]);
}

/** The lazily loaded component of a game, one per game for the whole run; none when the game is not part of the program. */
export function gameComponent(key: string): ComponentType<object> | undefined {
  const load = loaders[key];
  if (!load) return undefined;
  let component = lazyCache.get(key);
  if (!component) {
    component = lazy(load);
    lazyCache.set(key, component);
  }
  return component;
}
