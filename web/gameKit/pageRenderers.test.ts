import { describe, expect, it } from 'vitest';
import { ACESFilmicToneMapping, LinearSRGBColorSpace, NoToneMapping, PCFShadowMap, SRGBColorSpace, VSMShadowMap } from 'three';
import { createRendererPool, type PooledRenderer, type RendererOptions } from './pageRenderers';

interface Fake extends PooledRenderer {
  options: RendererOptions;
  lost: boolean;
  calls: string[];
  size: [number, number];
  ratio: number;
  clear: [number, number];
}

function fakeMaker() {
  const made: Fake[] = [];
  const make = (options: RendererOptions): Fake => {
    const calls: string[] = [];
    const fake = {
      options,
      lost: false,
      calls,
      size: [300, 150],
      ratio: 1,
      clear: [0, options.alpha ? 0 : 1],
      domElement: document.createElement('canvas'),
      getContext: () => ({ isContextLost: () => fake.lost }),
      dispose: () => calls.push('dispose'),
      forceContextLoss: () => calls.push('forceContextLoss'),
      setPixelRatio: (ratio: number) => { fake.ratio = ratio; },
      setSize: (width: number, height: number) => { fake.size = [width * fake.ratio, height * fake.ratio]; },
      setClearColor: (color: number, alpha: number) => { fake.clear = [color, alpha]; },
      setScissorTest: (on: boolean) => calls.push(`scissor ${on}`),
      setRenderTarget: () => calls.push('target'),
      setAnimationLoop: () => calls.push('loop'),
      renderLists: { dispose: () => calls.push('lists') },
      shadowMap: { enabled: false, type: PCFShadowMap, autoUpdate: true, needsUpdate: false },
      toneMapping: NoToneMapping,
      toneMappingExposure: 1,
      outputColorSpace: SRGBColorSpace,
      autoClear: true,
      autoClearColor: true,
      autoClearDepth: true,
      autoClearStencil: true,
      sortObjects: true,
      clippingPlanes: [],
      localClippingEnabled: false,
    } as unknown as Fake;
    made.push(fake);
    return fake;
  };
  return { made, pool: createRendererPool(make) };
}

const smooth = { antialias: true, alpha: true };
const sharp = { antialias: false, alpha: false };

describe('the page renderers', () => {
  it.each([
    ['the same options after a give-back', [smooth, 'back', smooth], 1],
    ['the same options while the first is out', [smooth, smooth], 2],
    ['other options', [smooth, 'back', sharp], 2],
    ['round after round of two kinds', [smooth, 'back', sharp, 'back', smooth, 'back', sharp, 'back'], 2],
  ] as const)('lend %s: %i context(s) made', (_name, steps, contexts) => {
    const { made, pool } = fakeMaker();
    const out: Fake[] = [];
    for (const step of steps) {
      if (step === 'back') pool.giveBack(out.pop()!);
      else out.push(pool.borrow(step));
    }
    expect(made).toHaveLength(contexts);
    expect(made.flatMap((fake) => fake.calls)).not.toContain('forceContextLoss');
  });

  it('sets back what the last scene changed', () => {
    const { pool } = fakeMaker();
    const first = pool.borrow(smooth);
    Object.assign(first.shadowMap, { enabled: true, type: VSMShadowMap, autoUpdate: false });
    Object.assign(first, {
      toneMapping: ACESFilmicToneMapping, toneMappingExposure: 1.3, outputColorSpace: LinearSRGBColorSpace,
      autoClear: false, sortObjects: false, localClippingEnabled: true,
    });
    first.setClearColor(0x336699, 1);
    first.setPixelRatio(2);
    first.domElement.className = 'drum-stage-canvas';
    first.domElement.style.width = '800px';
    pool.giveBack(first);

    const second = pool.borrow(smooth);
    expect(second).toBe(first);
    expect(second.shadowMap).toMatchObject({ enabled: false, type: PCFShadowMap, autoUpdate: true, needsUpdate: false });
    expect(second).toMatchObject({
      toneMapping: NoToneMapping, toneMappingExposure: 1, outputColorSpace: SRGBColorSpace,
      autoClear: true, sortObjects: true, localClippingEnabled: false, ratio: 1, clear: [0, 0],
    });
    expect(second.domElement.getAttribute('class')).toBeNull();
    expect(second.domElement.getAttribute('style')).toBeNull();
  });

  it('a given-back canvas leaves the page and shrinks to one pixel, its context kept', () => {
    const { pool } = fakeMaker();
    const renderer = pool.borrow(sharp) as Fake;
    const host = document.createElement('div');
    host.append(renderer.domElement);
    renderer.setPixelRatio(2);
    renderer.setSize(800, 600);
    pool.giveBack(renderer);
    expect(host.children).toHaveLength(0);
    expect(renderer.size).toEqual([1, 1]);
    expect(renderer.calls).toEqual(expect.arrayContaining(['loop', 'target', 'lists']));
    expect(renderer.calls).not.toContain('dispose');
  });

  it.each([
    ['while lent', 'lent'],
    ['while waiting', 'waiting'],
  ])('a context the platform took away %s is ended and never lent again', (_name, when) => {
    const { made, pool } = fakeMaker();
    const first = pool.borrow(smooth) as Fake;
    if (when === 'lent') first.lost = true;
    pool.giveBack(first);
    first.lost = true;
    const second = pool.borrow(smooth);
    expect(second).not.toBe(first);
    expect(made).toHaveLength(2);
    expect(first.calls).toContain('dispose');
  });

  it('a renderer it did not lend is ended as before: disposed, its context lost, its canvas out', () => {
    const { pool } = fakeMaker();
    const host = document.createElement('div');
    const calls: string[] = [];
    const stranger = {
      domElement: host.appendChild(document.createElement('canvas')),
      dispose: () => calls.push('dispose'),
      forceContextLoss: () => calls.push('forceContextLoss'),
    };
    pool.giveBack(stranger);
    expect(calls).toEqual(['dispose', 'forceContextLoss']);
    expect(host.children).toHaveLength(0);
  });
});
