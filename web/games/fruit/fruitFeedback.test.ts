import { fruitFeedbackText, fruitReaction } from './fruitFeedback';

const hit = (kind: 'perfect' | 'early' | 'late' | 'far' | 'miss', error: number, combo: number, index = 4) => ({
  kind, error, absError: Math.abs(error), combo, index,
});

describe('fruitFeedbackText', () => {
  it.each([
    ['perfect exactly on the beat', hit('perfect', 0, 1), 'PERFECT · 0 ms'],
    ['perfect late with a combo', hit('perfect', 12, 5), 'PERFECT · +12 ms · ×5'],
    ['perfect early', hit('perfect', -8, 2), 'PERFECT · -8 ms · ×2'],
    ['early without a combo yet', hit('early', -40, 1), '早了 40 ms · 切上半段或切空'],
    ['late with a combo', hit('late', 55, 3), '晚了 55 ms · 切下半段或切空 · ×3'],
    ['far early', hit('far', -120, 7), '早了 120 ms · 切上半段或切空 · ×7'],
    ['an error of 0 that is not perfect reads as late', hit('late', 0, 0), '晚了 0 ms · 切下半段或切空'],
    ['a miss never carries the combo', hit('miss', -200, 4), '早了 200 ms · 切上半段或切空'],
    ['a late miss', hit('miss', 230, 0), '晚了 230 ms · 切下半段或切空'],
  ])('%s', (_name, given, expected) => {
    expect(fruitFeedbackText(given)).toBe(expected);
  });
});

describe('fruitReaction', () => {
  it.each([
    ['perfect', { type: 'hit', hit: hit('perfect', 0, 1, 6) }, { slice: 6, slash: true, flash: true, tone: 'perfect', ms: 1100 }],
    ['early', { type: 'hit', hit: hit('early', -50, 1, 2) }, { slice: 2, slash: true, flash: false, tone: 'early', ms: 1100 }],
    ['late', { type: 'hit', hit: hit('late', 50, 1, 3) }, { slice: 3, slash: true, flash: false, tone: 'late', ms: 1100 }],
    ['far', { type: 'hit', hit: hit('far', 120, 1, 0) }, { slice: 0, slash: true, flash: false, tone: 'far', ms: 1100 }],
    ['miss', { type: 'hit', hit: hit('miss', -200, 0, 5) }, { slice: null, slash: true, flash: false, tone: 'miss', ms: 1100 }],
    ['missed beat', { type: 'missedBeat' }, { slice: null, slash: false, flash: false, tone: 'miss', ms: 900 }],
    ['extra tap', { type: 'extraTap' }, { slice: null, slash: true, flash: false, tone: 'miss', ms: 700 }],
  ] as const)('%s', (_name, report, expected) => {
    const reaction = fruitReaction(report);
    expect({
      slice: reaction.slice, slash: reaction.slash, flash: reaction.flash, tone: reaction.feedback.tone, ms: reaction.hideAfterMs,
    }).toEqual(expected);
  });

  it.each([
    [{ type: 'missedBeat' } as const, '漏拍 · 连击中断'],
    [{ type: 'extraTap' } as const, '多拍了 · 连击中断'],
  ])('names the broken combo', (report, text) => {
    expect(fruitReaction(report).feedback.text).toBe(text);
  });
});
