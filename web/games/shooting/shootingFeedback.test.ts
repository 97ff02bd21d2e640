import { shootingFeedbackText, shotLeavingFeedback, signedError } from './shootingFeedback';
import type { HitGrade } from '../../engine';

describe('shootingFeedbackText', () => {
  it.each<[string, 'cannon' | 'paintball', HitGrade, number, number, string]>([
    ['perfect cannon, late, combo 5', 'cannon', 'perfect', 12, 5, '正中靶心 · +12 ms · ×5'],
    ['perfect paintball, early, combo 1', 'paintball', 'perfect', -8, 1, '彩弹命中 · -8 ms'],
    ['perfect on the beat shows an unsigned 0', 'cannon', 'perfect', 0, 2, '正中靶心 · 0 ms · ×2'],
    ['early miss names the target not yet at the line', 'cannon', 'miss', -230, 0, '提前发射 · 目标未到中线 230 ms'],
    ['late miss', 'paintball', 'miss', 180, 0, '延后发射 · 目标越过中线 180 ms'],
    ['a miss at 0 counts as late', 'cannon', 'miss', 0, 0, '延后发射 · 目标越过中线 0 ms'],
    ['a miss never carries the combo', 'cannon', 'miss', -200, 7, '提前发射 · 目标未到中线 200 ms'],
    ['early grade with combo', 'cannon', 'early', -60, 3, '命中目标 · -60 ms · ×3'],
    ['late grade without combo', 'paintball', 'late', 70, 1, '命中目标 · +70 ms'],
    ['far grade', 'cannon', 'far', 120, 2, '命中目标 · +120 ms · ×2'],
  ])('%s', (_name, scene, kind, error, combo, text) => {
    expect(shootingFeedbackText(scene, { kind, error, absError: Math.abs(error), combo })).toBe(text);
  });
});

describe('shotLeavingFeedback', () => {
  it.each([
    ['cannon', 12, '炮弹发射 · +12 ms'],
    ['paintball', -4, '彩弹发射 · -4 ms'],
    ['cannon', 0, '炮弹发射 · 0 ms'],
  ] as const)('%s %d ms', (scene, error, text) => {
    expect(shotLeavingFeedback(scene, { error })).toBe(text);
  });

  it('signs only late errors', () => {
    expect([signedError(3), signedError(0), signedError(-3)]).toEqual(['+3', '0', '-3']);
  });
});
