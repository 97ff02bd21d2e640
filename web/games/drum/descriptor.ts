// The drum game as the main interface sees it.
import { defineGame } from '../../gameKit/gameDescriptor';

export const drumGame = defineGame({
  tasks: [
    {
      id: 'rhythmDrum',
      title: '节奏鼓阵',
      description: '观察鼓点靠近鼓面，在鼓点落入发光区域时完成拍击。',
      image: 'rhythmDrum',
      className: 'purple',
      meta: '单鼓节拍',
      brainTag: '基底节 · 节律序列',
      uploadName: '节奏训练 · 节奏鼓阵',
      protocolVersion: 'rhythm-drum-v1',
    },
  ],
  games: { drum: () => import('./RhythmDrumGame') },
  gameOf: () => 'drum',
  beatTask: true,
  earnsStars: true,
  extras: (_task, effectsVolume) => ({ effectsVolume }),
});
