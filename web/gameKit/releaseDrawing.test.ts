import {
  BufferGeometry, DirectionalLight, Group, Mesh, MeshBasicMaterial, MeshStandardMaterial, Points, PointsMaterial, Scene,
  ShaderMaterial, Texture, type EventDispatcher,
} from 'three';
import { disposeDrawn, disposeMaterial, releaseRenderer } from './releaseDrawing';

/** Counts the `dispose` events each watched object sends. */
function watch<T extends EventDispatcher<{ dispose: object }>>(things: Record<string, T>) {
  const seen: Record<string, number> = {};
  for (const [name, thing] of Object.entries(things)) {
    seen[name] = 0;
    thing.addEventListener('dispose', () => { seen[name] += 1; });
  }
  return seen;
}

describe('disposing what a scene drew', () => {
  it('disposes every geometry, material, texture, shadow map and backdrop once', () => {
    const textures = { map: new Texture(), normal: new Texture(), backdrop: new Texture(), uniform: new Texture(), points: new Texture() };
    const geometries = { mesh: new BufferGeometry(), listed: new BufferGeometry(), points: new BufferGeometry(), shaded: new BufferGeometry() };
    const materials = {
      standard: new MeshStandardMaterial({ map: textures.map, normalMap: textures.normal }),
      first: new MeshBasicMaterial(),
      second: new MeshBasicMaterial(),
      points: new PointsMaterial({ map: textures.points }),
      shader: new ShaderMaterial({ uniforms: { picture: { value: textures.uniform }, size: { value: 2 } } }),
    };
    const scene = new Scene();
    scene.background = textures.backdrop;
    const light = new DirectionalLight();
    light.castShadow = true;
    const shadowDisposed = vi.spyOn(light.shadow, 'dispose');
    const nested = new Group().add(new Mesh(geometries.listed, [materials.first, materials.second]));
    scene.add(
      new Mesh(geometries.mesh, materials.standard), nested, new Points(geometries.points, materials.points),
      new Mesh(geometries.shaded, materials.shader), light,
    );
    const seen = [watch(textures), watch(geometries), watch(materials)];

    disposeDrawn(scene);

    for (const counts of seen) {
      for (const [name, count] of Object.entries(counts)) expect([name, count]).toEqual([name, 1]);
    }
    expect(shadowDisposed).toHaveBeenCalledTimes(1);
  });

  it('disposes a material with the textures it holds', () => {
    const map = new Texture();
    const material = new MeshBasicMaterial({ map });
    const seen = watch({ map, material });
    disposeMaterial(material);
    expect(seen).toEqual({ map: 1, material: 1 });
  });
});

describe('releasing a renderer', () => {
  it.each([
    ['a WebGL renderer', true, ['dispose', 'forceContextLoss']],
    ['a renderer without a context to lose', false, ['dispose']],
  ])('%s is disposed, its context lost and its canvas taken out', (_name, losesContext, calls) => {
    const done: string[] = [];
    const host = document.createElement('div');
    const canvas = host.appendChild(document.createElement('canvas'));
    releaseRenderer({
      domElement: canvas,
      dispose: () => done.push('dispose'),
      ...(losesContext ? { forceContextLoss: () => done.push('forceContextLoss') } : {}),
    });
    expect(done).toEqual(calls);
    expect(host.children).toHaveLength(0);
  });
});
