import { isRoundRunning, markRoundRunning, whenNoRound } from './roundActivity';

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

  it('lets waiting work go on only once the last round has ended', async () => {
    await whenNoRound();
    const first = markRoundRunning();
    const second = markRoundRunning();
    let resumed = 0;
    void whenNoRound().then(() => (resumed += 1));
    void whenNoRound().then(() => (resumed += 1));
    first();
    await Promise.resolve();
    expect(resumed).toBe(0);
    second();
    second();
    await Promise.resolve();
    expect(resumed).toBe(2);
  });
});
