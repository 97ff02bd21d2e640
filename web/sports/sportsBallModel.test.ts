import { readFileSync } from 'node:fs';
import path from 'node:path';
import {
  Box3, BoxGeometry, Camera, Group, Mesh, MeshBasicMaterial, MeshPhysicalMaterial, MeshStandardMaterial, SphereGeometry, Texture,
  Vector3, type Material, type Object3D,
} from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import {
  NO_ROUND_MESH, ballModelUrl, isRoundMesh, createBallModels, normaliseBallModel, tuneBallMaterial, type BallKind,
  type BallTextures,
} from './sportsBallModel';
import { SHADOW_ONLY_LAYER, drawingLimits } from '../gameKit/softwareDrawing';

function ballScene(): Group {
  const scene = new Group();
  const ball = new Mesh(new SphereGeometry(12, 16, 12), [new MeshStandardMaterial({ name: 'Leather' }), new MeshStandardMaterial({ name: 'Seams_BLACK' })]);
  ball.position.set(30, 40, -5);
  const ground = new Mesh(new BoxGeometry(100, 0.1, 100), new MeshStandardMaterial());
  scene.add(ground, ball);
  return scene;
}

const textures = (): BallTextures => ({ surface: new Texture(), grooves: new Texture() });
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('ball roundness', () => {
  it.each([
    [[1, 1, 0.65], true],
    [[1, 1, 0.649], false],
    [[0, 0, 0], false],
  ])('a %o box is round: %s', (size, round) => {
    const mesh = new Mesh(new BoxGeometry(size[0], size[1], size[2]));
    expect(isRoundMesh(mesh)).toBe(round);
  });
});

describe('normalising a model', () => {
  it('drops flat parts and wraps the ball at diameter 2 around the origin', () => {
    const scene = ballScene();
    const wrapper = normaliseBallModel(scene, 'soccer', null);
    const box = new Box3().setFromObject(wrapper);
    const size = box.getSize(new Vector3());
    expect(Math.max(size.x, size.y, size.z)).toBeCloseTo(2, 5);
    expect(box.getCenter(new Vector3()).length()).toBeLessThan(1e-6);
    expect(wrapper.userData.sourceDiameter).toBeCloseTo(24, 5);
    expect(scene.children).toHaveLength(1);
  });

  it('fails on a model without a round mesh', () => {
    const scene = new Group().add(new Mesh(new BoxGeometry(1, 1, 0.1)));
    expect(() => normaliseBallModel(scene, 'soccer', null)).toThrow(NO_ROUND_MESH);
  });
});

describe('retouching materials', () => {
  it.each([
    ['seam with textures', 'Black_Seams', true, 0xffffff, 'grooves'],
    ['leather with textures', 'Leather', true, 0xffffff, 'surface'],
    ['seam without textures', 'black', false, 0x191613, null],
    ['leather without textures', 'Leather', false, 0xc45a24, null],
  ])('basketball %s', (_name, materialName, withTextures, colour, map) => {
    const t = textures();
    const material = new MeshStandardMaterial({ name: materialName, roughness: 0.2, metalness: 1, alphaTest: 0.5, transparent: true });
    tuneBallMaterial(material, 'basketball', withTextures ? t : null);
    expect(material.color.getHex()).toBe(colour);
    expect(material.map).toBe(map ? t[map as keyof BallTextures] : null);
    expect(material.bumpMap).toBe(withTextures ? t.surface : null);
    expect([material.roughness, material.metalness, material.alphaTest, material.transparent]).toEqual([0.68, 0, 0, false]);
  });

  it.each([[0.3, 0.42], [0.5, 0.5]])('football roughness %f becomes %f', (roughness, after) => {
    const material = new MeshPhysicalMaterial({ roughness, metalness: 0.8 });
    tuneBallMaterial(material, 'soccer', null);
    expect(material.roughness).toBe(after);
    expect(material.metalness).toBe(0);
  });

  it('leaves other materials as loaded', () => {
    const material = new MeshBasicMaterial({ color: 0x123456 });
    tuneBallMaterial(material, 'basketball', null);
    expect(material.color.getHex()).toBe(0x123456);
  });
});

describe('ball groups', () => {
  function models(scenes: Partial<Record<BallKind, () => Promise<Object3D>>>) {
    const loadScene = vi.fn((kind: BallKind) => (scenes[kind] ?? (() => Promise.reject(new Error('missing'))))());
    return { loadScene, balls: createBallModels({ loadScene, basketballTextures: Promise.resolve(null) }) };
  }

  it('shows a placeholder of the radius first, then the model at 2 x radius', async () => {
    const { balls } = models({ soccer: async () => ballScene() });
    const group = balls.createBallGroup('soccer', 0.21);
    const holder = group.userData.ballMesh as Group;
    expect(group.children[0]).toBe(holder);
    expect(group.children[1]).toBe(group.userData.shadowMesh);
    expect(holder.userData.modelLoaded).toBeUndefined();
    const placeholder = holder.children[0] as Mesh;
    expect((placeholder.material as MeshStandardMaterial).color.getHex()).toBe(0xf4f5f1);
    expect(placeholder.scale.x).toBe(0.21);
    await flush();
    expect(holder.userData.modelLoaded).toBe(true);
    group.updateMatrixWorld(true);
    const box = new Box3().setFromObject(holder);
    const size = box.getSize(new Vector3());
    expect(Math.max(size.x, size.y, size.z)).toBeCloseTo(0.42, 5);
    expect(box.getCenter(new Vector3()).length()).toBeLessThan(1e-6);
  });

  it('keeps the placeholder after a failed load and never asks again', async () => {
    const { balls, loadScene } = models({ basketball: async () => new Group().add(new Mesh(new BoxGeometry(1, 1, 0.1))) });
    const first = balls.createBallGroup('basketball', 0.238);
    await expect(balls.preloadBall('basketball')).resolves.toBeUndefined();
    const second = balls.createBallGroup('basketball', 0.238);
    await flush();
    for (const group of [first, second]) {
      const holder = group.userData.ballMesh as Group;
      expect(holder.userData.modelLoaded).toBe(false);
      expect(((holder.children[0] as Mesh).material as MeshStandardMaterial).color.getHex()).toBe(0xb94a18);
    }
    expect(loadScene).toHaveBeenCalledTimes(1);
  });

  it('shares one load between every request and clones share geometry', async () => {
    const { balls, loadScene } = models({ soccer: async () => ballScene() });
    balls.preloadAllBalls();
    const a = balls.createBallGroup('soccer', 1);
    const b = balls.createBallGroup('soccer', 1);
    await flush();
    expect(loadScene.mock.calls.map((c) => c[0])).toEqual(['basketball', 'soccer']);
    const meshOf = (g: Group) => {
      let found: Mesh | undefined;
      (g.userData.ballMesh as Group).traverse((n) => { if ((n as Mesh).isMesh) found = n as Mesh; });
      return found!;
    };
    expect(meshOf(a).geometry).toBe(meshOf(b).geometry);
  });

  it('drops the shared balls from the renderers that drew them, placeholders and loaded models alike', async () => {
    const { balls } = models({ soccer: async () => ballScene() });
    const group = balls.createBallGroup('soccer', 1);
    const placeholder = ((group.userData.ballMesh as Group).children[0] as Mesh).material as Material;
    await flush();
    const shared = new Set<Material>([placeholder]);
    (group.userData.ballMesh as Group).traverse((n) => {
      const material = (n as Mesh).material;
      for (const m of Array.isArray(material) ? material : material ? [material] : []) shared.add(m);
    });
    expect(shared.size).toBeGreaterThan(1);
    const disposed = new Set<Material>();
    for (const material of shared) material.addEventListener('dispose', () => disposed.add(material));
    balls.releaseBallDrawing();
    expect(disposed.size).toBe(shared.size);
  });

  describe('shadow casters', () => {
    afterEach(() => {
      delete window.__SOFTWARE_GL__;
    });

    it.each([
      // software drawing, whether the model casts, stand-ins seen only by shadow cameras
      [false, true, 0],
      [true, false, 1],
    ])('software %s: the model casts %s, %i stand-in', async (software, modelCasts, standIns) => {
      window.__SOFTWARE_GL__ = software;
      const { balls } = models({ soccer: async () => ballScene() });
      const group = balls.createBallGroup('soccer', 0.5);
      await flush();
      const holder = group.userData.ballMesh as Group;
      expect(holder.userData.modelLoaded).toBe(true);
      const sceneCamera = new Camera();
      const casting: Mesh[] = [];
      group.traverse((n) => { if ((n as Mesh).isMesh && n.castShadow) casting.push(n as Mesh); });
      const hidden = casting.filter((m) => !m.layers.test(sceneCamera.layers));
      expect(casting.some((m) => holder.getObjectById(m.id))).toBe(modelCasts);
      expect(hidden).toHaveLength(standIns);
      for (const standIn of hidden) {
        expect(standIn.layers.isEnabled(SHADOW_ONLY_LAYER)).toBe(true);
        expect(standIn.scale.x).toBe(0.5);
        // a material of its own would be compiled and never drawn
        expect(standIn.material).toBe((group.userData.shadowMesh as Mesh).material);
      }
    });
  });

  it.each([
    // kind, software drawing, file
    ['soccer', false, 'soccer.glb'],
    ['soccer', true, 'soccer-light.glb'],
    ['basketball', false, 'basketball.glb'],
    ['basketball', true, 'basketball.glb'],
  ] as const)('a %s under software %s loads %s', (kind, software, file) => {
    expect(path.basename(ballModelUrl(kind, drawingLimits(software)))).toBe(file);
  });

  it('lays a flat blob shadow under the ball', () => {
    const { balls } = models({});
    const shadow = balls.createBallGroup('soccer', 0.5).userData.shadowMesh as Mesh;
    expect(shadow.rotation.x).toBeCloseTo(-Math.PI / 2, 9);
    expect(shadow.position.y).toBeCloseTo(-0.49, 9);
    expect(shadow.scale.toArray()).toEqual([1, 0.38, 1]);
    expect((shadow.material as MeshBasicMaterial).opacity).toBe(0.22);
  });
});

describe('the shipped ball files', () => {
  it.each(['basketball', 'soccer'] as const)('%s loads and normalises', async (kind) => {
    const bytes = readFileSync(path.join(__dirname, '..', 'assets', 'sports', `${kind}.glb`));
    const gltf = await new GLTFLoader().parseAsync(new Uint8Array(bytes).buffer, '');
    const wrapper = normaliseBallModel(gltf.scene, kind, null);
    expect(wrapper.userData.sourceDiameter).toBeGreaterThan(20);
    const names: string[] = [];
    wrapper.traverse((n) => {
      if ((n as Mesh).isMesh) names.push(((n as Mesh).material as MeshStandardMaterial).name);
    });
    if (kind === 'basketball') expect(names.some((n) => n.toLowerCase().includes('black'))).toBe(true);
  });

  /** Each material's triangle count and the outline of its patches, as end points of edges only one triangle has. */
  async function patches(file: string): Promise<Map<string, { triangles: number; outline: Set<string> }>> {
    const bytes = readFileSync(path.join(__dirname, '..', 'assets', 'sports', file));
    const gltf = await new GLTFLoader().parseAsync(new Uint8Array(bytes).buffer, '');
    const found = new Map<string, { triangles: number; outline: Set<string> }>();
    gltf.scene.traverse((n) => {
      const mesh = n as Mesh;
      if (!mesh.isMesh) return;
      const position = mesh.geometry.getAttribute('position');
      const index = mesh.geometry.getIndex()!;
      const at = (i: number) => [position.getX(i), position.getY(i), position.getZ(i)].map((c) => c.toFixed(3)).join(' ');
      const edges = new Map<string, number>();
      for (let t = 0; t < index.count; t += 3) {
        for (let k = 0; k < 3; k += 1) {
          const edge = [at(index.getX(t + k)), at(index.getX(t + ((k + 1) % 3)))].sort().join(' | ');
          edges.set(edge, (edges.get(edge) ?? 0) + 1);
        }
      }
      const outline = new Set([...edges].filter(([, count]) => count === 1).map(([edge]) => edge));
      found.set((mesh.material as Material).name, { triangles: index.count / 3, outline });
    });
    return found;
  }

  it('the light football has the full one\'s panels in under a third of the triangles', async () => {
    const full = await patches('soccer.glb');
    const light = await patches('soccer-light.glb');
    expect([...light.keys()]).toEqual([...full.keys()]);
    for (const [name, { triangles, outline }] of full) {
      expect(outline.size).toBeGreaterThan(100);
      expect(light.get(name)!.triangles).toBeLessThan(triangles / 3);
      expect(light.get(name)!.outline).toEqual(outline);
    }
  });
});
