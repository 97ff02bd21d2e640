// The fruit game as the main interface sees it.
import { defineGame } from '../../gameKit/gameDescriptor';

export const fruitGame = defineGame({
  tasks: [
    {
      id: 'rhythmFruit',
      title: '切水果',
      image: 'rhythmFruit',
      className: 'green',
      meta: '水果抛切',
      brainTag: '小脑 · 手眼协调',
      uploadName: '节奏训练 · 切水果',
      protocolVersion: 'rhythm-fruit-v1',
    },
  ],
  games: { fruit: () => import('./RhythmFruitGame') },
  gameOf: () => 'fruit',
  beatTask: true,
  earnsStars: true,
});
