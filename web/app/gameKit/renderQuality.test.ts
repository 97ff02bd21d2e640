import {
  QUALITY_WARM_UP_FRAMES, QUALITY_WINDOW, RenderQuality, qualitySteps, resetRenderQuality, wantsAntialias, type QualityRenderer,
} from './renderQuality';

function renderer(ratio = 2) {
  const r = { ratio, shadowMap: { autoUpdate: true, needsUpdate: false } };
  const target: QualityRenderer = {
    getPixelRatio: () => r.ratio,
    setPixelRatio: (value) => { r.ratio = value; },
    shadowMap: r.shadowMap,
  };
  return { r, target };
}

function frames(quality: RenderQuality, ms: number, count: number) {
  for (let i = 0; i < count; i += 1) quality.frame(ms);
}

beforeEach(() => resetRenderQuality());

describe('render quality', () => {
  it.each([
    ['60 fps', 16.7, 0],
    ['a steady 30 fps', 33, 0],
    ['25 fps', 40, 1],
    ['10 fps', 100, 2],
  ])('after one window at %s is at step %i', (_name, ms, step) => {
    const { target } = renderer();
    const quality = new RenderQuality(target, 'scene');
    frames(quality, ms, QUALITY_WARM_UP_FRAMES + QUALITY_WINDOW);
    expect(quality.step).toBe(step);
  });

  it('ignores the slow first frames of a scene', () => {
    const { target } = renderer();
    const quality = new RenderQuality(target, 'scene');
    frames(quality, 500, QUALITY_WARM_UP_FRAMES);
    frames(quality, 16, QUALITY_WINDOW * 3);
    expect(quality.step).toBe(0);
  });

  it('lowers the pixels, then freezes the shadows, down to the last step and no further', () => {
    const { r, target } = renderer(2);
    const quality = new RenderQuality(target, 'scene');
    frames(quality, 40, QUALITY_WARM_UP_FRAMES + QUALITY_WINDOW);
    expect(r.ratio).toBeCloseTo(2 * qualitySteps[1].pixels, 9);
    expect(r.shadowMap.autoUpdate).toBe(true);
    frames(quality, 40, 2 + QUALITY_WINDOW);
    expect(r.shadowMap.autoUpdate).toBe(false);
    expect(r.shadowMap.needsUpdate).toBe(true);
    frames(quality, 400, 20 * QUALITY_WINDOW);
    expect(quality.step).toBe(qualitySteps.length - 1);
    expect(r.ratio).toBeCloseTo(2 * qualitySteps[qualitySteps.length - 1].pixels, 9);
  });

  it('takes frame durations from the times frames are drawn', () => {
    const quality = new RenderQuality(renderer().target, 'scene');
    for (let i = 0; i <= QUALITY_WARM_UP_FRAMES + QUALITY_WINDOW; i += 1) quality.drawnAt(1000 + 100 * i);
    expect(quality.step).toBe(2);
  });

  it('starts the next scene of the same kind where the last one settled', () => {
    const first = new RenderQuality(renderer().target, 'sports');
    frames(first, 100, QUALITY_WARM_UP_FRAMES + QUALITY_WINDOW);
    const { r, target } = renderer(2);
    const next = new RenderQuality(target, 'sports');
    expect(next.step).toBe(first.step);
    expect(r.ratio).toBeCloseTo(2 * qualitySteps[first.step].pixels, 9);
    expect(new RenderQuality(renderer().target, 'drum').step).toBe(0);
    expect(wantsAntialias('sports')).toBe(false);
    expect(wantsAntialias('drum')).toBe(true);
  });
});
