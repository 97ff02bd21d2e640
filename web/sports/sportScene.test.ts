import {
  Box3, Group, Mesh, MeshBasicMaterial, MeshStandardMaterial, SphereGeometry, type DirectionalLight, type Fog, type Material,
} from 'three';
import { SHADOW_ONLY_LAYER } from '../gameKit/softwareDrawing';
import { goalFrame } from './shotModel';
import { createSportScene, releaseSportScene, setGroupOpacity } from './sportScene';
import { NO_CANVAS_2D } from './stadiumScreens';
import { fakeRenderer } from './testing/fakeRenderer';
import { stubCanvasContexts } from './testing/recordingContext';

function container(width: number, height: number): HTMLElement {
  const element = document.createElement('div');
  element.appendChild(document.createElement('p'));
  element.getBoundingClientRect = () => ({ width, height, x: 0, y: 0, top: 0, left: 0, right: width, bottom: height, toJSON: () => ({}) });
  return element;
}

beforeEach(() => {
  stubCanvasContexts();
});
afterEach(() => vi.restoreAllMocks());

describe('sport scenes', () => {
  it.each([
    ['basketball', 52, [0, 1.72, 5.85], 1 + 4 + 24],
    ['soccer', 32, [0, 1.25, 7.6], 1 + 3 + 3],
  ] as const)('%s has its camera and colliders', (sport, fov, position, bodies) => {
    const renderer = fakeRenderer();
    const box = container(1280, 720);
    const built = createSportScene(box, sport, () => renderer);
    expect(built.camera.fov).toBe(fov);
    expect(built.camera.position.toArray()).toEqual(position);
    expect(built.camera.aspect).toBeCloseTo(1280 / 720, 9);
    expect(renderer.sizes).toEqual([[1280, 720]]);
    expect(box.children).toHaveLength(1);
    expect(box.firstChild).toBe(renderer.domElement);
    expect(built.world.bodies).toHaveLength(bodies);
    expect(built.world.gravity.y).toBe(-9.82);
    expect(built.world.allowSleep).toBe(true);
    expect(built.netRefs[sport]).toBeDefined();
    expect(built.scene.getObjectByName(sport === 'basketball' ? 'basketball-hoop' : 'soccer-goal')).toBeDefined();
  });

  it('puts the football on the penalty mark and fogs the pitch', () => {
    const built = createSportScene(container(800, 600), 'soccer', () => fakeRenderer());
    expect(built.readyBall!.position.toArray().map((v) => +v.toFixed(4))).toEqual([0, 0.21, 1.7953]);
    expect(typeof built.setSoccerCombo).toBe('function');
    expect((built.scene.fog as Fog).near).toBe(17);
    expect((built.scene.fog as Fog).far).toBe(34);
  });

  it.each(['basketball', 'soccer'] as const)('%s\'s shadow-casting lights see the shadow-only stand-ins', (sport) => {
    const built = createSportScene(container(800, 600), sport, () => fakeRenderer());
    const casting: DirectionalLight[] = [];
    built.scene.traverse((node) => {
      if ((node as DirectionalLight).isLight && node.castShadow) casting.push(node as DirectionalLight);
    });
    expect(casting).not.toHaveLength(0);
    for (const light of casting) expect(light.shadow.camera.layers.isEnabled(SHADOW_ONLY_LAYER)).toBe(true);
    expect(built.camera.layers.isEnabled(SHADOW_ONLY_LAYER)).toBe(false);
  });

  it('builds the goal frame and the pitch lines where their pieces stand', () => {
    const { scene } = createSportScene(container(800, 600), 'soccer', () => fakeRenderer());
    const frame = new Box3().setFromObject(scene.getObjectByName('goal-frame')!);
    // the posts' foot discs (radius 0.13) stand out furthest
    const outer = goalFrame.width / 2 + 0.13;
    expect([frame.min.x, frame.max.x, frame.max.y]).toEqual([-outer, outer, goalFrame.height + goalFrame.postRadius].map((v) => expect.closeTo(v, 5)));
    const lines = new Box3().setFromObject(scene.getObjectByName('pitch-lines')!);
    expect([lines.min.x, lines.max.x, lines.min.y, lines.max.y]).toEqual([-20, 20, 0.015, 0.033].map((v) => expect.closeTo(v, 5)));
  });

  it('keeps a finite aspect for a container of zero height', () => {
    const built = createSportScene(container(640, 0), 'basketball', () => fakeRenderer());
    expect(built.camera.aspect).toBe(640);
  });

  it('fails without a 2D canvas context', () => {
    vi.restoreAllMocks();
    stubCanvasContexts(false);
    expect(() => createSportScene(container(800, 600), 'soccer', () => fakeRenderer())).toThrow(NO_CANVAS_2D);
  });

  it.each(['basketball', 'soccer'] as const)('%s gives back every material, its renderer and its context once released', (sport) => {
    const renderer = fakeRenderer();
    const box = container(800, 600);
    const built = createSportScene(box, sport, () => renderer);
    const materials = new Set<Material>();
    built.scene.traverse((node) => {
      const material = (node as Mesh).material;
      for (const m of Array.isArray(material) ? material : material ? [material] : []) materials.add(m);
    });
    const disposed = new Set<Material>();
    for (const material of materials) material.addEventListener('dispose', () => disposed.add(material));
    releaseSportScene(built);
    expect(disposed.size).toBe(materials.size);
    expect([renderer.disposed, renderer.contextLost]).toEqual([true, true]);
    expect(box.children).toHaveLength(0);
  });

  it('paints the pitch\'s grass bump and plain billboard once for every football round of the page', () => {
    const painted = (built: ReturnType<typeof createSportScene>) => {
      let bump: unknown;
      built.scene.traverse((node) => {
        const material = (node as Mesh).material as MeshStandardMaterial | undefined;
        if (material?.bumpMap) bump = material.bumpMap;
      });
      const face = built.scene.getObjectByName('led-billboard')!.children[1] as Mesh;
      return [bump, (face.material as MeshBasicMaterial).map];
    };
    const first = painted(createSportScene(container(800, 600), 'soccer', () => fakeRenderer()));
    const second = painted(createSportScene(container(800, 600), 'soccer', () => fakeRenderer()));
    expect(first.every(Boolean)).toBe(true);
    second.forEach((texture, i) => expect(texture).toBe(first[i]));
  });

  it('stops warming up once the scene is no longer in use', async () => {
    vi.useFakeTimers();
    const renderer = fakeRenderer();
    const built = createSportScene(container(800, 600), 'basketball', () => renderer);
    let alive = true;
    const warming = built.warm(() => alive);
    expect(renderer.compiles).toBe(1);
    alive = false;
    await vi.advanceTimersByTimeAsync(600);
    await warming;
    expect(renderer.renders).toBe(0);
    vi.useRealTimers();
  });
});

describe('group fading', () => {
  it('fades clones of the materials and stops depth writes at 0.72', () => {
    const original = new MeshStandardMaterial({ opacity: 0.8 });
    const other = new MeshBasicMaterial({ depthWrite: false });
    const group = new Group().add(new Mesh(new SphereGeometry(), original), new Mesh(new SphereGeometry(), other));
    setGroupOpacity(group, 1);
    const [a, b] = group.children.map((m) => (m as Mesh).material as MeshStandardMaterial);
    expect(a).not.toBe(original);
    expect(a.transparent).toBe(false);
    expect(a.depthWrite).toBe(true);
    setGroupOpacity(group, 0.5);
    expect(a.opacity).toBeCloseTo(0.4, 9);
    expect(a.transparent).toBe(true);
    expect(a.depthWrite).toBe(false);
    expect(b.depthWrite).toBe(false);
    setGroupOpacity(group, 1);
    expect(a.opacity).toBeCloseTo(0.8, 9);
    expect(a.transparent).toBe(true);
    expect(a.depthWrite).toBe(true);
    expect(b.depthWrite).toBe(false);
    expect(original.opacity).toBe(0.8);
  });
});
