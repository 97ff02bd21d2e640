import { animalKeys, drawAnimal } from './animalCutouts';
import { drawRangeBackdrop, rangeBackdropKeys, seededRandom } from './rangeBackdrops';
import { targetPictures } from './rangeModel';

/** Counts the drawing calls a picture makes; enough to see that it paints. */
function recordingContext() {
  const calls: string[] = [];
  const gradient = { addColorStop: () => undefined };
  const ctx = new Proxy({} as Record<string, unknown>, {
    get: (_target, name: string) => {
      if (name === 'createLinearGradient' || name === 'createRadialGradient') return () => gradient;
      return (..._args: unknown[]) => {
        calls.push(name);
      };
    },
    set: () => true,
  });
  return { ctx: ctx as unknown as CanvasRenderingContext2D, calls };
}

describe('range pictures', () => {
  it.each(Object.values(targetPictures).flat().map((p) => [p.key]))('draws the cut-out %s', (key) => {
    expect(animalKeys).toContain(key);
    const { ctx, calls } = recordingContext();
    expect(drawAnimal(ctx, key, 256, 256)).toBe(true);
    expect(calls.filter((c) => c === 'fill').length).toBeGreaterThan(5);
  });

  it.each(Object.values(rangeBackdropKeys).map((k) => [k]))('paints the range picture %s', (key) => {
    const { ctx, calls } = recordingContext();
    expect(drawRangeBackdrop(ctx, key, 400, 225)).toBe(true);
    expect(calls).toContain('fillRect');
  });

  it('refuses names it does not know', () => {
    const { ctx } = recordingContext();
    expect(drawAnimal(ctx, 'forest-unicorn-v1', 10, 10)).toBe(false);
    expect(drawRangeBackdrop(ctx, 'moon-range', 10, 10)).toBe(false);
  });

  it('paints the same picture on every run', () => {
    const a = seededRandom(7);
    const b = seededRandom(7);
    const first = [a(), a(), a()];
    expect([b(), b(), b()]).toEqual(first);
    expect(first.every((v) => v >= 0 && v < 1)).toBe(true);
  });
});
