// The drum game as the main interface sees it.
import type { GameDescriptor } from '../../gameKit/gameDescriptor';

export const drumGame: GameDescriptor = {
  tasks: ['rhythmDrum'],
  games: { drum: () => import('./RhythmDrumGame') },
  gameOf: () => 'drum',
  storageKeys: [],
  extras: (_task, effectsVolume) => ({ effectsVolume }),
};
