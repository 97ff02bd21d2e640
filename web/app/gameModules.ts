// The game components, each loaded on first use. A game joins the program by
// adding its loader here; a task whose game has no loader is shown on the
// home view but not offered for opening.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { DualRhythmConfig } from '../games/dual/dualRhythmConfig';
import { BeatHitGame } from './builtin/BeatHitGame';
import { ContinueGame } from './builtin/ContinueGame';
import type { ColorGameProps, DriveGameProps, DualGameProps, EngineGameProps, FreeDrumGameProps } from './gameProps';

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

type Loader<P> = () => Promise<{ default: ComponentType<P> }>;
export type GameLoaders = { [K in GameKey]?: Loader<GameComponents[K]> };

// The two built-in games are part of this module; the others load on first use.
const loaders: GameLoaders = {
  beatHit: async () => ({ default: BeatHitGame }),
  continueBeat: async () => ({ default: ContinueGame }),
  color: () => import('../games/color/RhythmColorGame').then((m) => ({ default: m.RhythmColorGame })),
  dual: () => import('../games/dual/DualRhythmGame'),
  guidedDual: () => import('../games/dual/GuidedDualRhythmGame'),
  freeDrum: () => import('../games/dual/FreeDrumGame'),
  drive: () => import('../games/drive/RhythmDriveGame'),
  fruit: () => import('../games/fruit/RhythmFruitGame'),
  drum: () => import('../games/drum/RhythmDrumGame'),
};

/** The game that plays a task; the two-hand task depends on its practice mode. */
export function gameOfTask(task: string, dualConfig?: Pick<DualRhythmConfig, 'practiceMode'>): GameKey {
  switch (task) {
    case 'rhythmDrive':
      return 'drive';
    case 'rhythmColor':
      return 'color';
    case 'rhythm':
      return 'beatHit';
    case 'rhythmContinue':
      return 'continueBeat';
    case 'rhythmFruit':
      return 'fruit';
    case 'rhythmDrum':
      return 'drum';
    case 'rhythmBasketball':
    case 'rhythmSoccer':
      return 'sports';
    case 'rhythmCannon':
    case 'rhythmPaintball':
      return 'shooting';
    default:
      if (dualConfig?.practiceMode === 'freePlay') return 'freeDrum';
      if (dualConfig?.practiceMode === 'guided') return 'guidedDual';
      return 'dual';
  }
}

/** Whether a task can be opened: some game of it is part of the program. */
export function isTaskPlayable(task: string, registry: GameLoaders = loaders): boolean {
  if (task === 'rhythmDual') return registry.dual !== undefined || registry.guidedDual !== undefined || registry.freeDrum !== undefined;
  return registry[gameOfTask(task)] !== undefined;
}

const lazyCache = new Map<GameKey, unknown>();

/** Puts a game's loader in place (tests load stand-ins this way). */
export function setGameLoader<K extends GameKey>(key: K, load: Loader<GameComponents[K]> | undefined): void {
  (loaders as Record<GameKey, unknown>)[key] = load;
  lazyCache.delete(key);
}

/** The lazily loaded component of a game, one per game for the whole run; none when the game is not part of the program. */
export function gameComponent<K extends GameKey>(key: K): ComponentType<GameComponents[K]> | undefined {
  const load = loaders[key];
  if (!load) return undefined;
  let component = lazyCache.get(key) as LazyExoticComponent<ComponentType<GameComponents[K]>> | undefined;
  if (!component) {
    component = lazy(load as Loader<GameComponents[K]>);
    lazyCache.set(key, component);
  }
  return component as ComponentType<GameComponents[K]>;
}
