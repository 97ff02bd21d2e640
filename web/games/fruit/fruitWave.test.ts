import { fruitCount, fruitJitter, fruitKinds, fruitSpriteCell, fruitWave, nearestBeat } from './fruitWave';

const none = new Set<number>();

describe('fruitCount', () => {
  it.each([
    [0, 2], [4, 2], [5, 3], [9, 3], [10, 4], [30, 8], [89, 19], [90, 20], [500, 20], [-3, 2],
  ])('combo %i gives %i fruits', (combo, count) => {
    expect(fruitCount(combo)).toBe(count);
  });
});

describe('nearestBeat', () => {
  it.each([
    // beat, phase → offset, index
    [0, 0, 0, 0],
    [0, 0.7, -0.3, 0],
    [1, 0, 0, 0],
    [1, 0.25, 0.25, 0],
    [1, 0.5, 0.5, 0],
    [1, 0.75, -0.25, 1],
    [4, 0.9, -0.1, 4],
  ])('beat %d phase %d', (beat, phase, offset, index) => {
    const got = nearestBeat(beat, phase);
    expect(got.offset).toBeCloseTo(offset, 10);
    expect(got.index).toBe(index);
  });
});

describe('fruitJitter', () => {
  it('repeats for the same input and stays in 0..1', () => {
    for (let v = 0; v < 200; v += 7) {
      expect(fruitJitter(v)).toBe(fruitJitter(v));
      expect(fruitJitter(v)).toBeGreaterThanOrEqual(0);
      expect(fruitJitter(v)).toBeLessThan(1);
    }
  });
});

describe('fruitSpriteCell', () => {
  it.each([
    ['apple', 0, 0], ['banana', 4, 0], ['pineapple', 0, 1], ['orange', 4, 1], ['grapes', 0, 2], ['avocado', 4, 3],
  ] as const)('%s sits in column %i, row %i', (kind, column, row) => {
    expect(fruitSpriteCell(kind)).toEqual({ column, row });
  });
});

describe('fruitWave', () => {
  it('at combo 0 tosses two fruits in one layer, one at each side, peaking on the beat', () => {
    const wave = fruitWave({ beat: 3, phase: 0, combo: 0, sliced: none });
    expect(wave).toHaveLength(2);
    expect(wave.map((f) => f.layer)).toEqual([0, 0]);
    expect(wave.map((f) => f.index)).toEqual([2, 2]);
    // base 12 % and 88 % plus a wobble of at most 2.5 %
    expect(Math.abs(wave[0].x - 12)).toBeLessThanOrEqual(2.5);
    expect(Math.abs(wave[1].x - 88)).toBeLessThanOrEqual(2.5);
    expect(wave[0].x - 12).toBeCloseTo((fruitJitter(2 * 17) - 0.5) * 5, 10);
    expect(wave.map((f) => f.y)).toEqual([27, 27]);
    expect(wave.map((f) => f.scale)).toEqual([1.12, 1.12]);
  });

  it.each([
    // combo, fruits, layers, front scale
    [5, 3, 1, 1.12 * 1.015],
    [30, 8, 2, 1.12 * 1.09],
    [60, 14, 3, 1.12 * 1.09],
    [90, 20, 4, 1.12 * 1.09],
    [200, 20, 4, 1.12 * 1.09],
  ])('combo %i: %i fruits in %i layers', (combo, fruits, layers, frontScale) => {
    const wave = fruitWave({ beat: 5, phase: 0, combo, sliced: none });
    expect(wave).toHaveLength(fruits);
    expect(new Set(wave.map((f) => f.layer)).size).toBe(layers);
    expect(wave[0].scale).toBeCloseTo(frontScale, 10);
    expect(wave.map((f) => f.member)).toEqual([...Array(fruits).keys()]);
  });

  it.each([
    // phase: half a beat before, at and after the beat; front-layer height
    [0.5, 85],
    [0.5000001, 85],
    [0.75, 27 + 0.25 * 58],
    [0, 27],
    [0.25, 27 + 0.25 * 58],
  ])('phase %d puts the front fruit at %d % from the top', (phase, y) => {
    const wave = fruitWave({ beat: 2, phase, combo: 0, sliced: none });
    expect(wave[0].y).toBeCloseTo(y, 4);
  });

  it('drifts right across the beat: left of its peak before, right of it after', () => {
    const at = (beat: number, phase: number) => fruitWave({ beat, phase, combo: 0, sliced: none })[0].x;
    const peak = at(3, 0);
    expect(at(2, 0.75)).toBeCloseTo(peak - 2.5, 10);
    expect(at(3, 0.25)).toBeCloseTo(peak + 2.5, 10);
  });

  it('deeper layers stand a little lower and smaller', () => {
    const wave = fruitWave({ beat: 2, phase: 0, combo: 30, sliced: none });
    const back = wave.find((f) => f.layer === 1)!;
    expect(back.y).toBeCloseTo(31.3, 10);
    expect(back.scale).toBeCloseTo(1.02 * 1.09, 10);
  });

  it('picks kinds and rotations from the wave and member, and keeps rotations in 0..360', () => {
    const wave = fruitWave({ beat: 4, phase: 0.9, combo: 12, sliced: none });
    wave.forEach((f) => {
      expect(f.kind).toBe(fruitKinds[(4 * 7 + f.member * 3) % 20]);
      expect(f.rotation).toBeGreaterThanOrEqual(0);
      expect(f.rotation).toBeLessThan(360);
      expect(f.rotation).toBeCloseTo((((4 * 37 + f.member * 31 - 0.1 * 260) % 360) + 360) % 360, 8);
    });
  });

  it('marks the wave of a cut beat as sliced, and only that one', () => {
    const sliced = new Set([2]);
    expect(fruitWave({ beat: 3, phase: 0.1, combo: 0, sliced }).every((f) => f.sliced)).toBe(true);
    expect(fruitWave({ beat: 3, phase: 0.6, combo: 0, sliced }).some((f) => f.sliced)).toBe(false);
  });

  it('during the lead-in shows wave 0', () => {
    expect(fruitWave({ beat: 0, phase: 0.3, combo: 0, sliced: none })[0].index).toBe(0);
  });
});
