import { dualStageReviewText, type DualReviewTrial } from './dualReview';

const hit = (hand: string, timingErrorMs = 0): DualReviewTrial => ({ hand, inputSource: 'screen', timingErrorMs });
const miss = (hand: string): DualReviewTrial => ({ hand, inputSource: 'none', timingErrorMs: 150 });
const extra = (hand: string): DualReviewTrial => ({ hand, inputSource: 'screen', extraTap: true, timingErrorMs: 0 });
const times = <T,>(n: number, make: () => T): T[] => Array.from({ length: n }, make);

const earlyLeft = [hit('left', -80), hit('left', -70), hit('left', -60), hit('left', -55), hit('left', 0)];

describe('dualStageReviewText', () => {
  it.each([
    ['nothing tapped', [miss('left'), miss('right')], '这轮还没拍击，下一轮跟着手掌抬起、落下试一试。'],
    ['no trials', [], '这轮还没拍击，下一轮跟着手掌抬起、落下试一试。'],
    ['three misses of ten', [miss('left'), miss('left'), miss('right'), ...times(7, () => hit('right'))], '左手有几下没跟上，下一轮先看手掌抬起，落下时跟着拍。'],
    ['two misses of ten', [miss('left'), miss('right'), ...times(8, () => hit('left'))], '有几下没跟上，下一轮留意手掌落到横线的时刻。'],
    ['misses of both hands', [miss('left'), miss('right'), hit('left')], '两只手有几下没跟上，下一轮先看手掌抬起，落下时跟着拍。'],
    ['an early left hand', earlyLeft, '左手拍得偏早，下一轮等手掌落到横线再拍。'],
    ['one extra tap against the bias', [...earlyLeft, extra('right')], '左手拍得偏早，下一轮等手掌落到横线再拍。'],
    ['four extra taps beat the bias', [...earlyLeft, ...times(4, () => extra('right'))], '右手多拍了，下一轮只在手掌落到横线时拍。'],
    ['a late right hand', [hit('right', 60), hit('right', 90), hit('right', 10)], '右手拍得偏晚，下一轮提前看好要拍的手。'],
    ['a bias of one tap only', [hit('right', 90), hit('left')], '这轮跟得很好，可以再练一轮或进入下一步。'],
    ['all fine', [hit('left', 10), hit('right', -20)], '这轮跟得很好，可以再练一轮或进入下一步。'],
  ])('%s', (_name, trials, sentence) => {
    expect(dualStageReviewText(trials)).toBe(sentence);
  });

  it('ties between biases go to the left hand first', () => {
    const trials = [hit('right', -90), hit('right', -90), hit('left', 90), hit('left', 90)];
    expect(dualStageReviewText(trials)).toBe('左手拍得偏晚，下一轮提前看好要拍的手。');
  });

  it('ignores trials of the assisted hand in a stage', () => {
    const trials = [
      { ...hit('left'), guidanceStage: 'left' },
      { ...miss('right'), guidanceStage: 'left' },
      { ...miss('right'), guidanceStage: 'left' },
    ];
    expect(dualStageReviewText(trials)).toBe('这轮跟得很好，可以再练一轮或进入下一步。');
  });
});
