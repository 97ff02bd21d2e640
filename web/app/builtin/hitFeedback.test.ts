import type { HitGrade } from '../../engine';
import { beatHitFeedback, continueHitFeedback } from './hitFeedback';

const hit = (kind: HitGrade, error: number, combo = 0) => ({ kind, error, absError: Math.abs(error), combo });

describe('beatHitFeedback', () => {
  it.each([
    [hit('perfect', 0, 1), 'perfect', 'PERFECT · 0 ms'],
    [hit('perfect', 12, 5), 'perfect', 'PERFECT · +12 ms · ×5'],
    [hit('perfect', -8, 2), 'perfect', 'PERFECT · -8 ms · ×2'],
    [hit('early', -64, 3), 'early', '早了 64 ms'],
    [hit('late', 70), 'late', '晚了 70 ms'],
    [hit('far', -120), 'far', '明显过早 · 120 ms'],
    [hit('far', 140), 'far', '明显过晚 · 140 ms'],
    [hit('miss', 200), 'miss', 'MISS'],
  ])('%o → %s "%s"', (h, tone, text) => {
    expect(beatHitFeedback(h)).toEqual({ tone, text });
  });
});

describe('continueHitFeedback', () => {
  it.each([
    [hit('perfect', 4), 'perfect', '对准'],
    [hit('early', -60), 'early', '早了 60 ms'],
    [hit('late', 61), 'late', '晚了 61 ms'],
    [hit('far', -120), 'far', '明显过早'],
    [hit('miss', 300), 'miss', '明显过晚'],
    [hit('miss', -300), 'miss', '明显过早'],
  ])('%o → %s "%s"', (h, tone, text) => {
    expect(continueHitFeedback(h)).toEqual({ tone, text });
  });
});
