import { analyseFur, isolateSprite, recolorFur } from './furCanvas';

const rgba = (pixels: number[][]) => new Uint8ClampedArray(pixels.flat());

describe('isolateSprite', () => {
  it('keeps the largest shape, joined through corners', () => {
    // 4 x 3: a diagonal pair (top left), a three-pixel shape (right column), a faint pixel
    const o = [0, 0, 0, 0];
    const s = [200, 10, 10, 255];
    const faint = [200, 10, 10, 3];
    const pixels = rgba([s, o, o, s, o, s, faint, s, o, o, o, s]);
    const out = isolateSprite(pixels, 4);
    const alpha = Array.from({ length: 12 }, (_, i) => out[i * 4 + 3]);
    expect(alpha).toEqual([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255]);
    expect(pixels[3]).toBe(255);
  });

  it('keeps the first of two equal shapes', () => {
    const s = [1, 2, 3, 255];
    const o = [0, 0, 0, 0];
    const out = isolateSprite(rgba([s, o, s]), 3);
    expect([out[3], out[11]]).toEqual([255, 0]);
  });

  it.each([
    { width: 0 },
    { width: 2.5 },
    { width: 3 },
  ])('refuses width $width for four pixels', ({ width }) => {
    expect(() => isolateSprite(new Uint8ClampedArray(16), width)).toThrow('Invalid sprite dimensions');
  });
});

describe('analyseFur and recolorFur', () => {
  const fur = (v: number) => [Math.round(v * 0.5), v, Math.round(v * 0.2), 255];
  const grey = (v: number) => [v, v, v, 255];

  it('masks fur by saturation and ranks its brightness', () => {
    const analysis = analyseFur(rgba([fur(100), fur(200), grey(250), [130, 120, 110, 255]]));
    expect(Array.from(analysis.mask)).toEqual([1, 1, 0, expect.closeTo((20 / 130 - 0.1) / 0.16, 5)]);
    expect(analysis.shade[0]).toBeCloseTo(0.4 + 0.78 * 0.25, 5);
    expect(analysis.shade[1]).toBeCloseTo(0.4 + 0.78 * 0.75, 5);
    expect(analysis.shade[2]).toBeCloseTo(0.4 + 0.78, 5);
  });

  it('falls back to value / 255 without any fur', () => {
    const analysis = analyseFur(rgba([grey(51)]));
    expect(analysis.shade[0]).toBeCloseTo(0.4 + 0.78 * 0.2, 5);
  });

  it('tints fur, greys the rest and keeps alpha', () => {
    const analysis = { pixels: rgba([[0, 0, 0, 200], [100, 100, 100, 255]]), shade: new Float32Array([0.5, 1.1]), mask: new Float32Array([1, 0]) };
    const out = recolorFur(analysis, '#80FF00');
    expect(Array.from(out)).toEqual([64, 128, 0, 200, 100, 100, 100, 255]);
    const lifted = recolorFur({ ...analysis, mask: new Float32Array([1, 1]) }, '#80ff00');
    expect(Array.from(lifted.slice(4))).toEqual([141, 255, 26, 255]);
  });

  it.each(['80ff00', '#80ff0', '#80ff0g', 'red'])('refuses the colour %s', (hex) => {
    expect(() => recolorFur(analyseFur(rgba([grey(1)])), hex)).toThrow('Invalid fur palette color');
  });
});
