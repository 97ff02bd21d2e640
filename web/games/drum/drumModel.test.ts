import { drumFeedbackText, drumPhrase, drumReaction, drumScore, drumTrialPoints, phraseDot } from './drumModel';

type Kind = 'perfect' | 'early' | 'late' | 'far' | 'miss';
const hit = (kind: Kind, error: number, combo: number) => ({ kind, error, absError: Math.abs(error), combo });

describe('drumPhrase', () => {
  it.each([
    [0, '木鼓练习', '#5ac3c5'],
    [1, '木鼓练习', '#5ac3c5'],
    [8, '木鼓练习', '#5ac3c5'],
    [9, '光影合奏', '#d3a75d'],
    [16, '光影合奏', '#d3a75d'],
    [17, '暮色鼓阵', '#9f9ad8'],
    [24, '暮色鼓阵', '#9f9ad8'],
    [25, '木鼓练习', '#5ac3c5'],
    [33, '光影合奏', '#d3a75d'],
  ])('beat %i is in %s', (beat, name, color) => {
    expect(drumPhrase(beat)).toMatchObject({ name, color });
  });
});

describe('phraseDot', () => {
  it.each([[0, 1], [1, 1], [2, 2], [3, 3], [4, 4], [5, 1], [8, 4], [9, 1]])('beat %i lights dot %i', (beat, dot) => {
    expect(phraseDot(beat)).toBe(dot);
  });
});

describe('drumFeedbackText', () => {
  it.each([
    [hit('perfect', 0, 1), '正中鼓点 · 0 ms'],
    [hit('perfect', 25, 4), '正中鼓点 · +25 ms · 连击 4'],
    [hit('perfect', -12, 2), '正中鼓点 · -12 ms · 连击 2'],
    [hit('early', -45, 1), '早了 45 ms'],
    [hit('late', 60, 2), '晚了 60 ms · 连击 2'],
    [hit('far', -120, 3), '明显早了 120 ms · 连击 3'],
    [hit('far', 130, 0), '明显晚了 130 ms'],
    [hit('miss', 200, 0), '晚了 200 ms'],
    [hit('miss', -210, 0), '早了 210 ms'],
  ])('%o', (given, text) => {
    expect(drumFeedbackText(given)).toBe(text);
  });
});

describe('drumReaction', () => {
  it.each([
    ['perfect hit', { type: 'hit', hit: hit('perfect', 3, 1) }, true, 'perfect', 'perfect', 1050],
    ['far hit', { type: 'hit', hit: hit('far', 120, 1) }, true, 'far', 'far', 1050],
    ['miss-graded hit', { type: 'hit', hit: hit('miss', 200, 0) }, true, 'miss', 'miss', 1050],
    ['missed beat', { type: 'missedBeat' }, false, null, 'miss', 850],
    ['extra tap', { type: 'extraTap' }, true, 'miss', 'miss', 700],
  ] as const)('%s', (_name, report, strike, sound, tone, ms) => {
    const reaction = drumReaction(report);
    expect([reaction.strike, reaction.sound, reaction.feedback.tone, reaction.hideAfterMs]).toEqual([strike, sound, tone, ms]);
  });

  it('names missed beats and extra taps', () => {
    expect(drumReaction({ type: 'missedBeat' }).feedback.text).toBe('漏拍 · 连击中断');
    expect(drumReaction({ type: 'extraTap' }).feedback.text).toBe('多拍了 · 连击中断');
  });
});

describe('drumScore', () => {
  it.each([
    // |error|, perfect window, points
    [25, 30, 100],
    [25, 80, 100],
    [30, 30, 100],
    [31, 30, 70],
    [80, 45, 70],
    [81, 45, 40],
    [120, 45, 40],
    [150, 45, 40],
    [151, 45, 0],
    [250, 45, 0],
  ])('an error of %i ms with a %i ms window earns %i', (error, window, points) => {
    expect(drumTrialPoints(error, window)).toBe(points);
    expect(drumScore([{ timingErrorMs: -error }], window)).toBe(points);
  });

  it('sums every trial, missed beats earning nothing', () => {
    const trials = [{ timingErrorMs: 0 }, { timingErrorMs: -120 }, { timingErrorMs: 555 }, { timingErrorMs: 70 }];
    expect(drumScore(trials, 45)).toBe(100 + 40 + 0 + 70);
    expect(drumScore([], 45)).toBe(0);
    expect(drumScore([{ timingErrorMs: Number.NaN }], 45)).toBe(0);
  });
});
