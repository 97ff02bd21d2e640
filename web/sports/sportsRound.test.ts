import type { EngineHit } from '../engine';
import { appendShot, fireworksLayout, shotFeedbackText, type ShotEvent } from './sportsRound';

const hit = (error: number, kind: EngineHit['kind'], combo = 1): EngineHit => ({
  kind, error, absError: Math.abs(error), index: 3, combo, tapAt: 1000 + error, expectedAt: 1000,
});

describe('shot feedback text', () => {
  it.each([
    // level 1: perfect 80, correct 150
    ['basketball', hit(120, 'far'), 80, 150, '右框滚进 · +120 ms'],
    ['soccer', hit(120, 'far'), 80, 150, '球进了 · +120 ms'],
    // level 3: perfect 30, correct 80
    ['basketball', hit(90, 'far'), 30, 80, '晚了 · 偏右 90 ms'],
    ['soccer', hit(90, 'far'), 30, 80, '晚了 · 射偏右侧 90 ms'],
    ['basketball', hit(-95, 'far'), 30, 80, '早了 · 偏左 95 ms'],
    ['soccer', hit(-95, 'far'), 30, 80, '早了 · 射偏左侧 95 ms'],
    ['basketball', hit(0, 'perfect'), 80, 150, '空心命中 · 0 ms'],
    ['soccer', hit(0, 'perfect'), 80, 150, '正中球门 · 0 ms'],
    ['basketball', hit(-100, 'far', 1), 80, 150, '左框滚进 · -100 ms'],
    ['basketball', hit(12, 'perfect', 3), 80, 150, '空心命中 · +12 ms · ×3'],
    ['soccer', hit(-30, 'perfect', 2), 80, 150, '球进了 · -30 ms · ×2'],
    ['soccer', hit(-24, 'perfect', 2), 80, 150, '正中球门 · -24 ms · ×2'],
    ['basketball', hit(180, 'miss', 0), 80, 150, '晚了 · 偏右 180 ms'],
  ] as const)('%s %o', (sport, h, perfect, correct, text) => {
    expect(shotFeedbackText(sport, h, perfect, correct)).toBe(text);
  });
});

describe('shot list', () => {
  it('keeps the latest sixteen, oldest first', () => {
    let shots: ShotEvent[] = [];
    for (let i = 1; i <= 17; i += 1) shots = appendShot(shots, { id: `s${i}`, kind: 'perfect', error: 0, absError: 0 });
    expect(shots).toHaveLength(16);
    expect(shots[0].id).toBe('s2');
    expect(shots[15].id).toBe('s17');
  });
});

describe('fireworks layout', () => {
  it.each([
    ['basketball', 30, 3, 20, { angleDeg: 18 * 7 + 7 * 2, distance: 50 + 10 * 2, delay: 0.012, lightness: 72 }],
    ['soccer', 33, 4, 24, { angleDeg: 15 * 7 + 9 * 2, distance: 58 + 11 * 1, delay: 0.012 * 3, lightness: 60 + 27 }],
  ] as const)('%s', (sport, top, bursts, count, seventh) => {
    const layout = fireworksLayout(sport);
    expect(layout.top).toBe(top);
    expect(layout.bursts).toHaveLength(bursts);
    expect(layout.bursts[2].particles).toHaveLength(count);
    const p = layout.bursts[2].particles[7];
    expect(p.angleDeg).toBe(seventh.angleDeg);
    expect(p.distance).toBe(seventh.distance);
    expect(p.delay).toBeCloseTo(seventh.delay, 9);
    expect(p.lightness).toBe(seventh.lightness);
  });
});
