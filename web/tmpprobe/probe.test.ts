import { test } from 'vitest';
import { storedFiguresOf, figuresFromStored } from '../app/storedFigures';
import { participantRhythmSessions } from '../app/rootData';
import { recordsOverview, stageComparison, perGameStats, recentRecords, assessmentList } from '../app/records';
import { earnedBadgesOf } from '../app/badges';
// @ts-expect-error plain js
import { session } from '../../e2e/lib/longHistory.js';

test('probe', () => {
  const N = 20000;
  const stored = Array.from({ length: N }, (_, n) => storedFiguresOf(session(n)));
  const text = JSON.stringify(stored);
  console.log('text MB', (text.length / 1e6).toFixed(1));
  const t = (name: string, f: () => unknown) => { const s = performance.now(); const r = f(); console.log(name, (performance.now() - s).toFixed(0)); return r; };
  for (let k = 0; k < 2; k++) {
    const parsed = t('parse', () => JSON.parse(text)) as unknown[];
    const figs = t('validate', () => figuresFromStored(parsed))!;
    const mine = t('filter', () => participantRhythmSessions(figs, figs[0].participantId)) as typeof figs;
    t('overview', () => recordsOverview(mine));
    t('stage', () => stageComparison(mine));
    t('games', () => perGameStats(mine));
    t('badges', () => earnedBadgesOf(mine));
    t('recent', () => recentRecords(mine));
    t('assess', () => assessmentList(mine));
  }
});
