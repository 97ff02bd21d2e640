import { isRoundRunning, markCountIn, markRoundRunning, whenNoRound } from './roundActivity';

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

  it('lets work go on while a round counts in, and holds it again once its beats begin', async () => {
    // A game marks its count-in before the view marks its round.
    const countIn = markCountIn();
    const round = markRoundRunning();
    expect(isRoundRunning()).toBe(false);
    countIn();
    expect(isRoundRunning()).toBe(true);
    let resumed = false;
    void whenNoRound().then(() => (resumed = true));
    await Promise.resolve();
    expect(resumed).toBe(false);
    // A count-in that begins frees what waits.
    const again = markCountIn();
    await Promise.resolve();
    expect(resumed).toBe(true);
    again();
    round();
    expect(isRoundRunning()).toBe(false);
  });
});
