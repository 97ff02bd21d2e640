import {
  QUALITY_WARM_UP_FRAMES, QUALITY_WARM_UP_MS, QUALITY_WINDOW, RenderQuality, qualitySteps, resetRenderQuality, wantsAntialias, type QualityRenderer,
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
  const last = qualitySteps.length - 1;

  it.each([
    ['60 fps', 16.7, QUALITY_WINDOW, 0],
    ['a steady 30 fps', 33, QUALITY_WINDOW, 0],
    ['25 fps', 40, QUALITY_WINDOW, 1],
    ['10 fps', 100, QUALITY_WINDOW, 2],
    ['2 fps, decided after three frames', 500, 3, last],
  ])('after one window at %s is at the step it needs', (_name, ms, count, step) => {
    const { target } = renderer();
    const quality = new RenderQuality(target, 'scene');
    frames(quality, ms, Math.max(QUALITY_WARM_UP_FRAMES, Math.ceil(QUALITY_WARM_UP_MS / ms)) + count);
    expect(quality.step).toBe(step);
  });

  it('ignores the slow first frames of a scene', () => {
    const { target } = renderer();
    const quality = new RenderQuality(target, 'scene');
    frames(quality, 500, 2);
    frames(quality, 16, QUALITY_WINDOW * 3);
    expect(quality.step).toBe(0);
  });

  it('lowers the pixels, then freezes the shadows, down to the last step and no further', () => {
    const { r, target } = renderer(2);
    const quality = new RenderQuality(target, 'scene');
    frames(quality, 40, Math.ceil(QUALITY_WARM_UP_MS / 40) + QUALITY_WINDOW);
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
    for (let i = 0; i <= Math.ceil(QUALITY_WARM_UP_MS / 100) + QUALITY_WINDOW; i += 1) quality.drawnAt(1000 + 100 * i);
    expect(quality.step).toBe(2);
  });

  it('starts the next scene of the same kind where the last one settled', () => {
    const first = new RenderQuality(renderer().target, 'sports');
    frames(first, 100, Math.ceil(QUALITY_WARM_UP_MS / 100) + QUALITY_WINDOW);
    const { r, target } = renderer(2);
    const next = new RenderQuality(target, 'sports');
    expect(next.step).toBe(first.step);
    expect(r.ratio).toBeCloseTo(2 * qualitySteps[first.step].pixels, 9);
    expect(new RenderQuality(renderer().target, 'drum').step).toBe(0);
    expect(wantsAntialias('sports')).toBe(false);
    expect(wantsAntialias('drum')).toBe(true);
  });
});
