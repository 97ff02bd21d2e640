// The cannon and paintball games as the main interface sees them: one component, two scenes.
import type { GameDescriptor } from '../../gameKit/gameDescriptor';

export const shootingGame: GameDescriptor = {
  tasks: ['rhythmCannon', 'rhythmPaintball'],
  games: { shooting: () => import('./RhythmShootingGame') },
  gameOf: () => 'shooting',
  storageKeys: [],
  extras: (task, effectsVolume) => ({ scene: task === 'rhythmPaintball' ? 'paintball' : 'cannon', effectsVolume }),
};
