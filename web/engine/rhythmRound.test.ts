import { RhythmRound, totalBeatsFor } from './rhythmRound';

describe('totalBeatsFor', () => {
  it.each([[30, 54, 27], [30, 72, 36], [90, 90, 135], [0.5, 60, 1], [0, 60, 0], [-5, 60, 0]])(
    '%d s at %d BPM has %i beats', (duration, bpm, total) => {
      expect(totalBeatsFor(duration, bpm)).toBe(total);
    },
  );
});

describe('RhythmRound', () => {
  const timed = () => new RhythmRound({ first: 4, beatSeconds: 1, total: 5 });

  it('schedules every beat of a timed round at its start, each once', () => {
    const round = timed();
    expect(round.scheduleFor(-3.8)).toEqual([0, 1, 2, 3, 4]);
    expect(round.scheduleFor(0.5)).toEqual([]);
    expect(round.hasScheduled()).toBe(true);
  });

  it('keeps an open-ended round ten beats ahead and two behind', () => {
    const round = new RhythmRound({ first: 4, beatSeconds: 1, total: 0 });
    expect(round.scheduleFor(-3.8)).toEqual([0, 1, 2, 3, 4, 5, 6]);
    expect(round.scheduleFor(0.2)).toEqual([7, 8, 9, 10]);
    expect(round.scheduleFor(20.5)).toEqual([18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30]);
  });

  it.each([
    ['exactly between two beats goes to the earlier', 4.5, 0],
    ['half a beat late is still matched', 4.5, 0],
    ['just past the middle goes to the later', 4.5001, 1],
    ['before the first beat matches beat 0', 3.6, 0],
  ])('%s', (_name, tapTime, index) => {
    const round = timed();
    round.scheduleFor(-3.8);
    expect(round.claim(tapTime, 1000)?.index).toBe(index);
  });

  it('treats a tap more than half a beat from every open beat as extra', () => {
    const round = timed();
    round.scheduleFor(-3.8);
    expect(round.claim(3.4999, 1000)).toBeNull();
    expect(round.claim(4.1, 1000)?.index).toBe(0);
    // beat 0 is consumed; a second tap near it goes to beat 1 only when within half a beat
    expect(round.claim(4.2, 1000)).toBeNull();
    expect(round.claim(4.6, 1000)?.index).toBe(1);
  });

  it('declares beats missed once the audio clock passes them by half a beat, in order', () => {
    const round = timed();
    round.scheduleFor(-3.8);
    expect(round.takeMisses(4.5)).toEqual([]);
    round.claim(5, 1000);
    expect(round.takeMisses(6.6)).toEqual([0, 2]);
    expect(round.takeMisses(6.6)).toEqual([]);
  });

  it('considers each beat for a music layer once, 0.35 beat ahead', () => {
    const round = timed();
    expect(round.layerBeatsFor(-1)).toEqual([]);
    expect(round.layerBeatsFor(-0.3)).toEqual([0]);
    expect(round.layerBeatsFor(-0.2)).toEqual([]);
    expect(round.layerBeatsFor(2.7)).toEqual([3]);
    expect(round.layerBeatsFor(3.7)).toEqual([4]);
    expect(round.layerBeatsFor(9)).toEqual([]);
  });

  it('ends a timed round 1.7 s after its last beat and never an open-ended one', () => {
    const round = timed();
    expect(round.isOver(4 + 4 + 1.69)).toBe(false);
    expect(round.isOver(4 + 4 + 1.7)).toBe(true);
    expect(new RhythmRound({ first: 0, beatSeconds: 1, total: 0 }).isOver(1e9)).toBe(false);
  });
});
