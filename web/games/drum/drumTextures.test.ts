import { leatherMaps, tiledFractal, tiledNoise, woodMaps } from './drumTextures';

describe('tiled noise', () => {
  it('repeats across its period and stays in 0..1', () => {
    for (const [x, y] of [[0.3, 0.7], [5.5, 2.25], [7.9, 7.9]]) {
      const value = tiledNoise(3, 8, x, y);
      expect(tiledNoise(3, 8, x + 8, y)).toBeCloseTo(value, 12);
      expect(tiledNoise(3, 8, x, y - 8)).toBeCloseTo(value, 12);
      expect(value).toBeGreaterThanOrEqual(0);
      expect(value).toBeLessThanOrEqual(1);
    }
    expect(tiledFractal(3, 4, 3, 0.2, 0.4)).toBeCloseTo(tiledFractal(3, 4, 3, 1.2, 0.4), 12);
  });
});

describe.each([
  ['leather', leatherMaps],
  ['wood', woodMaps],
])('%s maps', (_name, make) => {
  const maps = make(32);

  it('fill every pixel of the three maps, opaque', () => {
    for (const pixels of [maps.color, maps.normal, maps.roughness]) {
      expect(pixels).toHaveLength(32 * 32 * 4);
      for (let i = 3; i < pixels.length; i += 4) expect(pixels[i]).toBe(255);
    }
  });

  it('point their normals out of the surface', () => {
    for (let i = 0; i < maps.normal.length; i += 4) {
      const [x, y, z] = [0, 1, 2].map((c) => maps.normal[i + c] / 127.5 - 1);
      expect(z).toBeGreaterThan(0);
      expect(Math.hypot(x, y, z)).toBeCloseTo(1, 1);
    }
  });

  it('come out the same for the same seed', () => {
    expect(make(32).color).toEqual(maps.color);
  });

  it('vary: the surface is not flat', () => {
    expect(new Set(maps.roughness).size).toBeGreaterThan(3);
  });
});
