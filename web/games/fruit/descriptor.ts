// The fruit game as the main interface sees it.
import { defineGame } from '../../gameKit/gameDescriptor';

export const fruitGame = defineGame({
  tasks: [
    {
      id: 'rhythmFruit',
      title: '切水果',
      description: '在水果到达最高点的鼓点时击掌切开。',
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
