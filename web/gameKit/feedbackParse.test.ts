import { feedbackErrorMs, feedbackTitle, meterPercent } from './feedbackParse';

describe('feedbackErrorMs', () => {
  it.each([
    ['PERFECT · 0 ms', 0],
    ['PERFECT · +12 ms · ×3', 12],
    ['PERFECT · -8 ms', -8],
    ['早了 42 ms', -42],
    ['晚了 42 ms', 42],
    ['明显过早 · 120 ms', -120],
    ['提前发射 · 目标未到中线 35 ms', -35],
    ['力量不足 20ms', -20],
    ['晚了 · 偏右 15 ms', 15],
    ['偏左侧 9 ms', -9],
    ['早 +30 ms', 30],
    ['漏拍 · 连击中断', null],
    ['MISS', null],
  ])('%s gives %s', (text, error) => {
    expect(feedbackErrorMs(text)).toBe(error);
  });
});

describe('feedbackTitle', () => {
  it.each([
    ['PERFECT · 0 ms', '完美'],
    ['PERFECT · +5 ms · ×12', '完美'],
    ['早了 30 ms', '早了'],
    ['晚了 30 ms · 偏右 12 ms', '晚了'],
    ['漏拍 · 连击中断', '漏拍'],
    ['MISS', 'MISS'],
    ['提前发射 · 目标未到中线 35 ms', '提前发射'],
    ['多拍了', '多拍了'],
  ])('%s reads %s', (text, title) => {
    expect(feedbackTitle(text)).toBe(title);
  });
});

describe('meterPercent', () => {
  it.each([
    [0, 50],
    [-75, 27],
    [75, 73],
    [150, 96],
    [200, 96],
    [-200, 4],
  ])('%s ms sits at %s %%', (error, percent) => {
    expect(meterPercent(error)).toBeCloseTo(percent, 10);
  });
});
