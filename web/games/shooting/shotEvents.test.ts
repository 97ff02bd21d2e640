import { MAX_SHOT_EVENTS, appendShotEvent, shotEventOf, type ShotEvent } from './shotEvents';

const shot = (n: number): ShotEvent => shotEventOf({ kind: 'perfect', error: n, absError: n, index: n }, `s${n}`);

describe('shot events', () => {
  it('copies the hit fields the stage needs', () => {
    expect(shotEventOf({ kind: 'miss', error: -200, absError: 200, index: 4 }, 'a')).toEqual({
      id: 'a', kind: 'miss', error: -200, absError: 200, index: 4,
    });
  });

  it.each([
    [0, 1],
    [MAX_SHOT_EVENTS - 1, MAX_SHOT_EVENTS],
    [MAX_SHOT_EVENTS, MAX_SHOT_EVENTS],
    [40, MAX_SHOT_EVENTS],
  ])('appending to %d shots keeps %d, newest last', (before, after) => {
    const list = Array.from({ length: before }, (_, i) => shot(i));
    const next = appendShotEvent(list, shot(before));
    expect(next).toHaveLength(after);
    expect(next[next.length - 1].id).toBe(`s${before}`);
    expect(next[0].id).toBe(`s${before + 1 - after}`);
    expect(list).toHaveLength(before);
  });
});
