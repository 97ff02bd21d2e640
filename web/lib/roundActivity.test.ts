import { isRoundRunning, markRoundRunning } from './roundActivity';

describe('roundActivity', () => {
  it('counts overlapping rounds and ignores a repeated end', () => {
    expect(isRoundRunning()).toBe(false);
    const first = markRoundRunning();
    const second = markRoundRunning();
    first();
    first();
    expect(isRoundRunning()).toBe(true);
    second();
    expect(isRoundRunning()).toBe(false);
  });
});
