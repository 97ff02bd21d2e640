// The ball sports game as the main interface sees it: one component, two sports.
import type { GameDescriptor } from '../gameKit/gameDescriptor';

export const sportsGame: GameDescriptor = {
  tasks: ['rhythmBasketball', 'rhythmSoccer'],
  games: { sports: () => import('./RhythmSportsGame') },
  gameOf: () => 'sports',
  storageKeys: [],
  extras: (task) => ({ sport: task === 'rhythmSoccer' ? 'soccer' : 'basketball' }),
};
