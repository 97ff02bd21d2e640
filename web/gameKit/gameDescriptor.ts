// What a game tells the main interface about itself. Each game keeps one
// descriptor in its own folder; the registry collects them, and nothing else
// of the main interface reaches into a game's folder.
import type { ComponentType } from 'react';
import type { SessionRecord } from '../records/trainingTypes';
import type { ColorGameProps, DriveGameProps, DualGameProps, EngineGameProps, FreeDrumGameProps } from './gameProps';

/** The game components by key, with the properties each takes. */
export interface GameComponents {
  beatHit: EngineGameProps;
  continueBeat: EngineGameProps;
  fruit: EngineGameProps;
  drum: EngineGameProps;
  sports: EngineGameProps;
  shooting: EngineGameProps;
  dual: DualGameProps;
  guidedDual: DualGameProps;
  freeDrum: FreeDrumGameProps;
  color: ColorGameProps;
  drive: DriveGameProps;
}

export type GameKey = keyof GameComponents;
export type GameLoader<P> = () => Promise<{ default: ComponentType<P> }>;
export type GameLoaders = { [K in GameKey]?: GameLoader<GameComponents[K]> };

export interface StatTile {
  value: string;
  label: string;
  good?: boolean;
}

export type NextAction = { kind: 'colorLevel'; label: string } | { kind: 'rhythmLevel'; label: string; level: number };

/** How the result and records views read a game whose rounds are not scored as beat taps. */
export interface RecordSummary {
  /** The round's headline figure and the figure its trend follows (higher is better). */
  heroValue: (record: SessionRecord) => number;
  trendValue: (record: SessionRecord) => number | undefined;
  heroLabel: string;
  heroUnit: string;
  trend: { title: string; hint: string; unit: string };
  /** Writes a figure with its unit ("80%", "12 枚"). */
  valueText: (value: number) => string;
  /** The change since the first round, e.g. "+3%". */
  changeText: (delta: number) => string;
  compare: (hero: number, current: number | undefined, previous: number | undefined) => { label: string; value: string; delta?: string; good: boolean } | undefined;
  tiles: (record: SessionRecord) => StatTile[];
}

/** Lines of the result screen a game writes itself; each gives undefined to leave the line to the common rule. */
export interface ResultLines {
  title?: (record: SessionRecord) => string | undefined;
  params?: (record: SessionRecord) => string | undefined;
  status?: (record: SessionRecord) => string | undefined;
  next?: (record: SessionRecord) => NextAction | undefined;
}

/** Properties a game's own settings panel on the settings page takes. */
export interface SettingsPanelProps<S> {
  config: S;
  setConfig: (change: S | ((current: S) => S)) => void;
  bpm: number;
  setBpm: (bpm: number) => void;
  seconds: number;
  setSeconds: (seconds: number) => void;
}

/** A game's stored settings, kept by the root and changed on the settings page. */
export interface GameSettings<S> {
  load: () => S;
  save: (settings: S) => void;
  /** The reason the settings cannot start a round, or undefined. */
  validate: (settings: S, bpm: number, seconds: number) => string | undefined;
  Panel: ComponentType<SettingsPanelProps<S>>;
}

export interface GameDescriptor {
  /** The task ids this game plays. */
  tasks: readonly string[];
  /** Its components, each loaded on first use. */
  games: GameLoaders;
  /** The component that plays a task; the two-hand task's depends on its practice mode. */
  gameOf: (task: string, practiceMode?: string) => GameKey;
  /** The components a task may open; by default only `gameOf`'s. */
  gamesOf?: (task: string) => readonly GameKey[];
  /** Properties an engine game gets beyond the common ones. */
  extras?: (task: string, effectsVolume: number) => Partial<EngineGameProps>;
  /** Browser-storage keys the game keeps its own settings under. */
  storageKeys: readonly string[];
  recordSummary?: RecordSummary;
  resultLines?: ResultLines;
}
