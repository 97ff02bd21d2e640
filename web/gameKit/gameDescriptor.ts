// What a game tells the main interface about itself. Each game keeps one
// descriptor in its own folder; the registry collects them, and nothing else
// of the main interface reaches into a game's folder. The contract names no
// game: what only some games have is an optional field.
import type { ComponentType } from 'react';
import type { AudioVolumes, SoundMode } from '../engine/audioVolumes';
import type { RhythmTrial, SessionMetrics, SessionRecord } from '../records/trainingTypes';
import type { EngineGameProps } from './gameProps';

/** A game component, loaded on first use. Its properties differ from game to game: each descriptor types its own round. */
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type GameLoader = () => Promise<{ default: ComponentType<any> }>;
export type GameLoaders = Readonly<Record<string, GameLoader>>;

/** One task a game plays, as the home view, the records and the upload name it. */
export interface TaskInfo {
  id: string;
  title: string;
  /** One line on the settings page under the title. */
  description: string;
  /** Name of the picture asset (see taskPictures). */
  image: string;
  className: 'gold' | 'blue' | 'green' | 'purple' | 'coral';
  meta: string;
  /** Brain area and trained function. */
  brainTag: string;
  /** The task's name in record packages. */
  uploadName: string;
  /** The protocol version of the common beat record; a game that builds its own records leaves it out. */
  protocolVersion?: string;
}

export interface StatTile {
  value: string;
  label: string;
  good?: boolean;
}

/** What the result screen offers next: the game's own next level (see `GameConfig.nextLevel`), or the next level of the level map. */
export type NextAction = { kind: 'gameLevel'; label: string } | { kind: 'rhythmLevel'; label: string; level: number };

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

/** Properties a game's part of the settings page's sound-and-device drawer takes. */
export interface DevicePanelProps<S> {
  config: S;
  setConfig: (config: S) => void;
  bpm: number;
  audioVolumes: AudioVolumes;
  setAudioVolumes: (volumes: AudioVolumes) => void;
}

/**
 * A game's own settings, kept by the root between rounds. Every field but
 * `initial` is optional: a game without a panel keeps its settings itself.
 */
export interface GameConfig<S> {
  /** The settings the root starts with. */
  initial: () => S;
  /** Stores a change; without it the settings last until the program closes. */
  save?: (settings: S) => void;
  /** The reason the settings cannot start a round, or undefined. */
  validate?: (settings: S, bpm: number, seconds: number) => string | undefined;
  Panel?: ComponentType<SettingsPanelProps<S>>;
  DevicePanel?: ComponentType<DevicePanelProps<S>>;
  /** The settings to play a stored round of this game again with. */
  replay?: (record: SessionRecord, current: S) => S;
  /** The settings a fresh start from the home view begins with. */
  fresh?: (current: S) => S;
  /** The settings of the game's next level after a passed round, from its record. */
  nextLevel?: (record: SessionRecord, current: S) => S;
  /** Whether the round takes taps of both hands. */
  twoHands?: (settings: S) => boolean;
  /** The practice mode the settings choose, and the settings with another; absent for games without modes. */
  practiceMode?: (settings: S) => string;
  withPracticeMode?: (settings: S, mode: string) => S;
}

/** What the training host hands a game's round. */
export interface RoundSetup {
  task: string;
  participantId: string;
  level: number;
  bpm: number;
  durationSeconds: number;
  soundMode: SoundMode;
  audioVolumes: AudioVolumes;
  /** The game's settings as the root keeps them (see `config`); undefined for a game without any. */
  config: unknown;
  cancel: () => void;
  save: (record: SessionRecord) => void;
}

/** The component that plays a round and the properties it gets. */
export interface GameRound {
  game: string;
  props: object;
}

export interface GameDescriptor<S = unknown> {
  /** The tasks this game plays. */
  tasks: readonly TaskInfo[];
  /** Its components, each loaded on first use. */
  games: GameLoaders;
  /** The component that plays a task; it may depend on the game's settings. */
  gameOf: (task: string, config?: S) => string;
  /** The components a task may open; by default only `gameOf`'s. */
  gamesOf?: (task: string) => readonly string[];
  /** Properties an engine game gets beyond the common ones. */
  extras?: (task: string, effectsVolume: number) => Partial<EngineGameProps>;
  /** A game that builds its own record: its round. Without it the round is an engine game with the common beat record. */
  round?: (setup: RoundSetup & { config: S }) => GameRound;
  /** Rounds scored as beats on the level map: levels, stars and the free or level choice. */
  beatTask?: boolean;
  /** Whether a round earns stars (every beat task does). */
  earnsStars?: boolean;
  /** The round's figures; without it, the common beat scoring. */
  score?: (trials: RhythmTrial[]) => SessionMetrics;
  /** The trials of a round that count as beat taps in a participant's tap statistics; without it, all. */
  beatTrials?: (trials: RhythmTrial[]) => RhythmTrial[];
  /** Its rounds take no beat taps: a participant's tap statistics leave them out. */
  noBeatTaps?: boolean;
  /** A replay plays at the record's own tempo and length. */
  replaysTempo?: boolean;
  /** The game sets itself up: a start skips the settings page and a cancel goes home. */
  ownSetup?: boolean;
  /** Its settings, kept by the root. */
  config?: GameConfig<S>;
  /** Names of the two volumes on the settings page, where the game's sounds are not beats and effects. */
  volumeLabels?: { music: string; effects: string };
  /** The game picks its own voices: the settings page offers no beat voice. */
  ownVoices?: boolean;
  /** The game plays its own music: the settings page offers no combo accompaniment. */
  ownMusic?: boolean;
  recordSummary?: RecordSummary;
  resultLines?: ResultLines;
}

/** Checks a descriptor against its own settings type, and hands it to the registry, which holds every game alike. */
export function defineGame<S>(descriptor: GameDescriptor<S>): GameDescriptor {
  return descriptor as unknown as GameDescriptor;
}
