import { afterEach, describe, expect, it, vi } from 'vitest';
import { BufferGeometry, SphereGeometry, Texture } from 'three';

vi.mock('../../gameKit/pageRenderers', () => ({
  pageRenderers: {
    borrow: () => ({
      domElement: document.createElement('canvas'),
      shadowMap: {},
      getPixelRatio: () => 1,
      setPixelRatio: () => undefined,
      setSize: () => undefined,
      render: () => undefined,
    }),
    giveBack: () => undefined,
  },
}));
vi.mock('./rangeTextures', () => ({ backdropTexture: () => new Texture(), cutoutTexture: () => new Texture() }));

const { createThreeRange } = await import('./threeRange');

afterEach(() => vi.restoreAllMocks());

describe('a range given back after its round', () => {
  // the kept context holds a geometry's buffers until the geometry is disposed
  it.each([
    { name: 'with a projectile still in flight', removeFirst: false },
    { name: 'after every projectile and flash was taken out', removeFirst: true },
  ])('drops the projectiles\' shared sphere $name', ({ removeFirst }) => {
    const disposed: BufferGeometry[] = [];
    const dispose = BufferGeometry.prototype.dispose;
    vi.spyOn(BufferGeometry.prototype, 'dispose').mockImplementation(function (this: BufferGeometry) {
      disposed.push(this);
      dispose.call(this);
    });
    const view = createThreeRange(document.createElement('div'), 'cannon');
    const at = { x: 0, y: 1, z: 0 };
    const projectile = view.addProjectile(at);
    const flash = view.addMuzzleFlash(at);
    if (removeFirst) {
      projectile.remove();
      flash.remove();
    }
    view.dispose();
    const spheres = disposed.filter((geometry) => geometry instanceof SphereGeometry && geometry.parameters.radius === 1);
    expect(spheres.length).toBeGreaterThan(0);
  });
});
