// Procedural surface maps for the drum: a pale leather for the head and a
// grained wood for the shell and floor. Each comes as colour, normal and
// roughness pixels (RGBA, tiling seamlessly), tinted later by its material.

export interface SurfaceMaps {
  size: number;
  color: Uint8Array;
  normal: Uint8Array;
  roughness: Uint8Array;
}

function hash(seed: number, x: number, y: number): number {
  let h = Math.imul(x, 374761393) ^ Math.imul(y, 668265263) ^ Math.imul(seed, 2246822519);
  h = Math.imul(h ^ (h >>> 13), 1274126177);
  return ((h ^ (h >>> 16)) >>> 0) / 4294967296;
}

const smooth = (t: number) => t * t * (3 - 2 * t);

/** Value noise in 0..1 that repeats every `period` cells in x and y. */
export function tiledNoise(seed: number, period: number, x: number, y: number): number {
  const x0 = Math.floor(x);
  const y0 = Math.floor(y);
  const fx = smooth(x - x0);
  const fy = smooth(y - y0);
  const wrap = (v: number) => ((v % period) + period) % period;
  const at = (ix: number, iy: number) => hash(seed, wrap(ix), wrap(iy));
  const top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
  const bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
  return top + (bottom - top) * fy;
}

/** Sum of octaves, each twice as fine and half as strong; 0..1. */
export function tiledFractal(seed: number, basePeriod: number, octaves: number, u: number, v: number): number {
  let sum = 0;
  let weight = 0;
  let amplitude = 1;
  let period = basePeriod;
  for (let o = 0; o < octaves; o += 1) {
    sum += amplitude * tiledNoise(seed + o * 101, period, u * period, v * period);
    weight += amplitude;
    amplitude *= 0.5;
    period *= 2;
  }
  return sum / weight;
}

const clampByte = (v: number) => Math.max(0, Math.min(255, Math.round(v)));

interface Surface {
  height: (u: number, v: number) => number;
  shade: (h: number, u: number, v: number) => [number, number, number];
  rough: (h: number) => number;
  bump: number;
}

function buildMaps(size: number, surface: Surface): SurfaceMaps {
  const height = new Float32Array(size * size);
  for (let y = 0; y < size; y += 1) {
    for (let x = 0; x < size; x += 1) height[y * size + x] = surface.height(x / size, y / size);
  }
  const color = new Uint8Array(size * size * 4);
  const normal = new Uint8Array(size * size * 4);
  const roughness = new Uint8Array(size * size * 4);
  const h = (x: number, y: number) => height[((y + size) % size) * size + ((x + size) % size)];
  for (let y = 0; y < size; y += 1) {
    for (let x = 0; x < size; x += 1) {
      const i = y * size + x;
      const o = i * 4;
      const value = height[i];
      const [r, g, b] = surface.shade(value, x / size, y / size);
      color.set([clampByte(r), clampByte(g), clampByte(b), 255], o);
      const dx = (h(x + 1, y) - h(x - 1, y)) * surface.bump;
      const dy = (h(x, y + 1) - h(x, y - 1)) * surface.bump;
      const length = Math.hypot(dx, dy, 1);
      normal.set([clampByte((-dx / length * 0.5 + 0.5) * 255), clampByte((-dy / length * 0.5 + 0.5) * 255), clampByte((1 / length * 0.5 + 0.5) * 255), 255], o);
      const rough = clampByte(surface.rough(value) * 255);
      roughness.set([rough, rough, rough, 255], o);
    }
  }
  return { size, color, normal, roughness };
}

/** Pale, pebbled hide: soft mottling with fine pores. */
export function leatherMaps(size = 512, seed = 7): SurfaceMaps {
  return buildMaps(size, {
    height: (u, v) => {
      const mottle = tiledFractal(seed, 8, 3, u, v);
      const pebble = tiledNoise(seed + 17, 96, u * 96, v * 96);
      return 0.55 * mottle + 0.45 * pebble * pebble;
    },
    shade: (h) => {
      const light = 200 + 50 * h;
      return [light, light * 0.98, light * 0.94];
    },
    rough: (h) => 0.62 + 0.3 * (1 - h),
    bump: 6,
  });
}

/** Straight grain with growth rings running along v. */
export function woodMaps(size = 512, seed = 11): SurfaceMaps {
  return buildMaps(size, {
    height: (u, v) => {
      const warp = tiledFractal(seed, 4, 3, u, v);
      const rings = 0.5 + 0.5 * Math.sin((u * 8 + warp * 1.5) * Math.PI * 2);
      const fibre = tiledNoise(seed + 29, 128, u * 128, v * 8);
      return 0.7 * rings ** 3 + 0.3 * fibre;
    },
    shade: (h) => {
      const light = 200 + 50 * (1 - h);
      return [light, light * 0.9, light * 0.82];
    },
    rough: (h) => 0.48 + 0.25 * h,
    bump: 3,
  });
}
