// The ball sports game as the main interface sees it: one component, two sports.
import { defineGame } from '../gameKit/gameDescriptor';

export const sportsGame = defineGame({
  tasks: [
    {
      id: 'rhythmBasketball',
      title: '投篮',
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
