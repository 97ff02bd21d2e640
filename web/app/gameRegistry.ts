// Every game of the program, one descriptor each, kept in the game's own
// folder. This is the only module of the main interface that reaches into a
// game's folder: a game joins the program by adding its descriptor here. A
// task whose game has no loader is shown on the home view but not offered.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { SessionRecord } from '../records/trainingTypes';
import { colorGame } from '../games/color/descriptor';
import { driveGame } from '../games/drive/descriptor';
import { drumGame } from '../games/drum/descriptor';
import { dualGame } from '../games/dual/descriptor';
import { fruitGame } from '../games/fruit/descriptor';
import { shootingGame } from '../games/shooting/descriptor';
import { sportsGame } from '../sports/descriptor';
import { builtinGames } from './builtin/descriptor';
import type { GameComponents, GameDescriptor, GameKey, GameLoader, GameLoaders, RecordSummary, ResultLines } from '../gameKit/gameDescriptor';

export type { ColorSettings } from '../games/color/colorModel';
export type { DualRhythmConfig } from '../games/dual/dualRhythmConfig';
export type { GameComponents, GameKey, GameLoaders } from '../gameKit/gameDescriptor';
export { colorGame, driveGame, dualGame };

export const gameDescriptors: readonly GameDescriptor[] = [
  builtinGames, fruitGame, drumGame, sportsGame, shootingGame, dualGame, colorGame, driveGame,
];

/** The game of a task; unknown tasks fall to the two-hand game, as older records of it may name none. */
export function descriptorOf(task: string): GameDescriptor {
  return gameDescriptors.find((d) => d.tasks.includes(task)) ?? dualGame;
}

/** Browser-storage keys of every game's own settings. */
export const gameStorageKeys: readonly string[] = gameDescriptors.flatMap((d) => d.storageKeys);

const defaultLoaders: GameLoaders = Object.assign({}, ...gameDescriptors.map((d) => d.games)) as GameLoaders;
const loaders: GameLoaders = { ...defaultLoaders };

/** The game that plays a task; the two-hand task's depends on its practice mode. */
export function gameOfTask(task: string, dualConfig?: { practiceMode?: string }): GameKey {
  return descriptorOf(task).gameOf(task, dualConfig?.practiceMode);
}

/** Whether a task can be opened: some game of it is part of the program. */
export function isTaskPlayable(task: string, registry: GameLoaders = loaders): boolean {
  const descriptor = descriptorOf(task);
  const keys = descriptor.gamesOf?.(task) ?? [descriptor.gameOf(task)];
  return keys.some((key) => registry[key] !== undefined);
}

/** Properties an engine game gets beyond the common ones. */
export function engineGameExtras(task: string, effectsVolume: number) {
  return descriptorOf(task).extras?.(task, effectsVolume) ?? {};
}

/** How the result and records views read a round that is not scored as beat taps; undefined for beat rounds. */
export function recordSummaryOf(record: Pick<SessionRecord, 'task'>): RecordSummary | undefined {
  return gameDescriptors.find((d) => d.tasks.includes(record.task))?.recordSummary;
}

/** The result lines a round's game writes itself. */
export function resultLinesOf(record: Pick<SessionRecord, 'task'>): ResultLines {
  return gameDescriptors.find((d) => d.tasks.includes(record.task))?.resultLines ?? {};
}

const lazyCache = new Map<GameKey, unknown>();

/** Puts a game's loader in place, or takes it out (tests load stand-ins this way). */
export function setGameLoader<K extends GameKey>(key: K, load: GameLoader<GameComponents[K]> | undefined): void {
  (loaders as Record<GameKey, unknown>)[key] = load;
  lazyCache.delete(key);
}

/** Puts the program's own loader of a game back. */
export function restoreGameLoader(key: GameKey): void {
  setGameLoader(key, defaultLoaders[key] as GameLoader<GameComponents[typeof key]> | undefined);
}

/** The lazily loaded component of a game, one per game for the whole run; none when the game is not part of the program. */
export function gameComponent<K extends GameKey>(key: K): ComponentType<GameComponents[K]> | undefined {
  const load = loaders[key];
  if (!load) return undefined;
  let component = lazyCache.get(key) as LazyExoticComponent<ComponentType<GameComponents[K]>> | undefined;
  if (!component) {
    component = lazy(load as GameLoader<GameComponents[K]>);
    lazyCache.set(key, component);
  }
  return component as ComponentType<GameComponents[K]>;
}
