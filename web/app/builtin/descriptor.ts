// The two beat games built into the main interface, described like every other game.
import type { GameDescriptor } from '../../gameKit/gameDescriptor';
import { BeatHitGame } from './BeatHitGame';
import { ContinueGame } from './ContinueGame';

export const builtinGames: GameDescriptor = {
  tasks: ['rhythm', 'rhythmContinue'],
  games: {
    beatHit: async () => ({ default: BeatHitGame }),
    continueBeat: async () => ({ default: ContinueGame }),
  },
  gameOf: (task) => (task === 'rhythmContinue' ? 'continueBeat' : 'beatHit'),
  storageKeys: [],
};
