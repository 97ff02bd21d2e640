// The two beat games built into the main interface, described like every other game.
import { defineGame } from '../../gameKit/gameDescriptor';
import { BeatHitGame } from './BeatHitGame';
import { ContinueGame } from './ContinueGame';

export const builtinGames = defineGame({
  tasks: [
    {
      id: 'rhythm',
      title: '节拍命中',
      description: '在圆球经过金色目标的鼓点时击掌。',
      image: 'rhythm',
      className: 'gold',
      meta: '圆球轨道',
      brainTag: '小脑 · 时间预测',
      uploadName: '节奏训练',
      protocolVersion: 'rhythm-v2',
    },
    {
      id: 'rhythmContinue',
      title: '节拍消失',
      description: '先跟着鼓声拍，鼓声消失后靠脑子里的节拍继续拍。',
      image: 'rhythmContinue',
      className: 'blue',
      meta: '内部计时',
      brainTag: '小脑 · 内部计时',
      uploadName: '节奏训练 · 节拍消失继续拍',
      protocolVersion: 'rhythm-continue-v1',
    },
  ],
  games: {
    beatHit: async () => ({ default: BeatHitGame }),
    continueBeat: async () => ({ default: ContinueGame }),
  },
  gameOf: (task) => (task === 'rhythmContinue' ? 'continueBeat' : 'beatHit'),
  beatTask: true,
  earnsStars: true,
});
