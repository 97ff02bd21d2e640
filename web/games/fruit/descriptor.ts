// The fruit game as the main interface sees it.
import type { GameDescriptor } from '../../gameKit/gameDescriptor';

export const fruitGame: GameDescriptor = {
  tasks: ['rhythmFruit'],
  games: { fruit: () => import('./RhythmFruitGame') },
  gameOf: () => 'fruit',
  storageKeys: [],
};
