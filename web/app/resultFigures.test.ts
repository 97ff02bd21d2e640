// What the result view says about one round must agree with itself: the
// stars, the record mark, the colour of the median and the personal best
// come from the same round, on the scales each figure names.
import { sessionStars } from './levels';
import { resultStatusLine } from './resultLines';
import { sessionResultStats } from './resultAnalytics';
import { missed, record, trial } from '../records/testing/testRecords';
import type { RhythmTrial, SessionRecord } from '../records/trainingTypes';

const now = new Date('2026-03-06T12:00:00.000Z');
const at = (day: number) => `2026-03-0${day}T08:00:00.000Z`;
const hits = (n: number, errorMs: number, extra: Partial<RhythmTrial> = {}) => Array.from({ length: n }, () => trial(errorMs, true, extra));
const misses = (n: number, extra: Partial<RhythmTrial> = {}) => Array.from({ length: n }, () => ({ ...missed(), ...extra }));

interface Case {
  name: string;
  shown: SessionRecord;
  earlier?: SessionRecord[];
  stars: number | null;
  newBest: boolean;
  /** The median's mark, or undefined when the round has no median. */
  medianGood: boolean | undefined;
  best: string;
  heroScale?: string;
  status?: string;
}

const cases: Case[] = [
  {
    name: 'a full first round, well on the beat',
    shown: record({ startedAt: at(5), trials: [...hits(19, 10), ...misses(1)] }),
    stars: 3, newBest: false, medianGood: true, best: '10 毫秒', heroScale: '±110 毫秒内算对',
  },
  {
    // 15 %: the few taps that landed have a small median, which is neither good nor a best
    name: 'a first round that missed most beats',
    shown: record({ task: 'rhythmDrum', startedAt: at(5), trials: [...hits(3, 20), ...misses(17)] }),
    stars: 0, newBest: false, medianGood: false, best: '—',
  },
  {
    name: 'a first round whose median lies outside the window called 准',
    shown: record({ startedAt: at(5), trials: hits(10, 68) }),
    stars: 3, newBest: false, medianGood: false, best: '68 毫秒',
  },
  {
    name: 'a round ended early after a full one',
    shown: record({ rhythmLevel: 3, startedAt: at(5), endedEarly: true, durationSeconds: 6, configuredDurationSeconds: 45, trials: hits(2, 0) }),
    earlier: [record({ rhythmLevel: 3, startedAt: at(3), trials: [...hits(14, 30), ...misses(6)] })],
    stars: null, newBest: false, medianGood: undefined, best: '30 毫秒', status: '第 3 关 · 提前结束 · 练了 6 秒（本轮 45 秒），不计星级、过关和纪录',
  },
  {
    // the right hand's half of a two-hand round stayed empty
    name: 'a two-hand round with an empty half',
    shown: record({ task: 'rhythmDual', startedAt: at(5), trials: [...hits(10, 30, { hand: 'left' }), ...misses(10, { hand: 'right' })] }),
    earlier: [record({ task: 'rhythmDual', startedAt: at(3), trials: [...hits(8, 30), ...misses(12)] })],
    stars: 0, newBest: true, medianGood: false, best: '—', heroScale: '拍到即算对',
  },
  {
    name: 'a round without a single tap',
    shown: record({ startedAt: at(5), trials: misses(8) }),
    stars: 0, newBest: false, medianGood: undefined, best: '—',
  },
];

describe('the figures of a result agree', () => {
  it.each(cases)('$name', ({ shown, earlier = [], stars, newBest, medianGood, best, heroScale, status }) => {
    const history: SessionRecord[] = [...earlier, shown];
    const stats = sessionResultStats(shown, history, now);
    expect(sessionStars(shown)).toBe(stars);
    expect(stats.newBest).toBe(newBest);
    expect(stats.compare?.good).toBe(medianGood);
    expect(stats.summary[2]).toMatchObject({ value: best, label: '个人最佳' });
    if (heroScale) expect(stats.heroScale).toBe(heroScale);
    if (status) expect(resultStatusLine(shown)).toBe(status);
    // the distribution, when there is one, accounts for every answered beat
    if (stats.distribution) expect(stats.distribution.early + stats.distribution.good + stats.distribution.late).toBe(100);
  });
});
