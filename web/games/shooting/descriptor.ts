// The cannon and paintball games as the main interface sees them: one component, two scenes.
import { defineGame } from '../../gameKit/gameDescriptor';

export const shootingGame = defineGame({
  tasks: [
    {
      id: 'rhythmCannon',
      title: '大炮射击',
      description: '小动物经过中线时完成发射，练习稳定的节奏控制。',
      image: 'rhythmCannon',
      className: 'coral',
      meta: '森林靶场',
      brainTag: '小脑 · 视听整合',
      uploadName: '节奏训练 · 大炮射击',
      protocolVersion: 'rhythm-cannon-v1',
    },
    {
      id: 'rhythmPaintball',
      title: '彩弹射击',
      description: '小动物经过中线时完成彩弹发射。',
      image: 'rhythmPaintball',
      className: 'blue',
      meta: '室内训练',
      brainTag: '小脑 · 视听整合',
      uploadName: '节奏训练 · 彩弹射击',
      protocolVersion: 'rhythm-paintball-v1',
    },
  ],
  games: { shooting: () => import('./RhythmShootingGame') },
  gameOf: () => 'shooting',
  beatTask: true,
  earnsStars: true,
  extras: (task, effectsVolume) => ({ scene: task === 'rhythmPaintball' ? 'paintball' : 'cannon', effectsVolume }),
});
