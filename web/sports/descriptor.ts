// The ball sports game as the main interface sees it: one component, two sports.
import { defineGame } from '../gameKit/gameDescriptor';

export const sportsGame = defineGame({
  tasks: [
    {
      id: 'rhythmBasketball',
      title: '投篮',
      description: '按节拍校准投篮方向，正中节拍时投向篮筐中心。',
      image: 'rhythmBasketball',
      className: 'gold',
      meta: '校准出手方向',
      brainTag: '小脑 · 预判时机',
      uploadName: '节奏训练 · 投篮',
      protocolVersion: 'rhythm-basketball-v1',
    },
    {
      id: 'rhythmSoccer',
      title: '足球射门',
      description: '按节拍校准射门方向，正中节拍时射向球门中央。',
      image: 'rhythmSoccer',
      className: 'green',
      meta: '校准射门方向',
      brainTag: '小脑 · 预判时机',
      uploadName: '节奏训练 · 足球射门',
      protocolVersion: 'rhythm-soccer-v1',
    },
  ],
  games: { sports: () => import('./RhythmSportsGame') },
  gameOf: () => 'sports',
  beatTask: true,
  earnsStars: true,
  extras: (task) => ({ sport: task === 'rhythmSoccer' ? 'soccer' : 'basketball' }),
});
