// One sport's fixed scene on demand: three.js scene, camera and renderer, the
// scenery with its hoop or goal, the physics world with its colliders, and for
// football the screens and the ball waiting on the penalty mark.
import {
  ACESFilmicToneMapping, BoxGeometry, BufferGeometry, CanvasTexture, CircleGeometry, Color, CylinderGeometry, DirectionalLight,
  Fog, Group, HemisphereLight, Material, Mesh, MeshBasicMaterial, MeshPhysicalMaterial, MeshStandardMaterial,
  Object3D, PCFShadowMap, PerspectiveCamera, PlaneGeometry, PointLight, Quaternion, RepeatWrapping, SRGBColorSpace, Scene, ShadowMaterial,
  SpotLight, TorusGeometry, Vector3, type Texture,
} from 'three';
import type { World } from 'cannon-es';
import { wantsAntialias, type QualityRenderer } from '../gameKit/renderQuality';
import { SHADOW_ONLY_LAYER, shadowMapSize } from '../gameKit/softwareDrawing';
import { disposeDrawn } from '../gameKit/releaseDrawing';
import { mergeStatic, type StaticPiece } from '../gameKit/mergeStatic';
import { pageRenderers } from '../gameKit/pageRenderers';
import { addSportColliders, createSportWorld } from './sportColliders';
import { createGoalNet, createHoopNet, type NetRef } from './sportNets';
import { BASKETBALL_RADIUS, SOCCER_BALL_RADIUS, goalFrame, hoopRim, penaltySpotZ, pitchScale } from './shotModel';
import type { Sport } from './sportsRound';
import { createBallGroup, preloadAllBalls, preloadBall, releaseBallDrawing } from './sportsBallModel';
import { NO_CANVAS_2D, buildSoccerScreens, createCanvas } from './stadiumScreens';
import { loadSceneTexture, sceneImages, sportTextures } from './sportTextures';

/** What the scene needs of a WebGL renderer; tests hand in one that draws nothing. */
export interface SceneRenderer extends QualityRenderer {
  domElement: HTMLCanvasElement;
  setSize: (width: number, height: number, updateStyle?: boolean) => void;
  render: (scene: Scene, camera: PerspectiveCamera) => void;
  compile: (scene: Object3D, camera: PerspectiveCamera) => unknown;
  dispose: () => void;
  forceContextLoss?: () => void;
}

export type RendererFactory = (sport: Sport) => SceneRenderer;

export interface SportScene {
  scene: Scene;
  camera: PerspectiveCamera;
  renderer: SceneRenderer;
  resize: () => void;
  world: World;
  netRefs: { basketball?: NetRef; soccer?: NetRef };
  setSoccerCombo?: (combo: number) => void;
  readyBall?: Group;
  warm: (isAlive: () => boolean) => Promise<void>;
}

export const sportLook = {
  basketball: { background: 0x120a07, fov: 52, camera: [0, 1.72, 5.85], lookAt: [0, 1.6, -4.55], exposure: 1.04, radius: BASKETBALL_RADIUS },
  soccer: { background: 0x03090d, fov: 32, camera: [0, 1.25, 7.6], lookAt: [0, 0.7, -6.62], exposure: 1.08, radius: SOCCER_BALL_RADIUS },
} as const;

export function sportBall(sport: Sport): Group {
  return createBallGroup(sport, sportLook[sport].radius);
}

interface FadeMemory {
  material: Material;
  opacity: number;
  depthWrite: boolean;
}

/** Fades a group through its own material clones, made on first use. */
export function setGroupOpacity(group: Object3D, factor: number): void {
  let memory = group.userData.fade as FadeMemory[] | undefined;
  if (!memory) {
    const made: FadeMemory[] = [];
    group.traverse((node) => {
      const mesh = node as Mesh;
      if (!mesh.isMesh) return;
      const clone = (m: Material) => {
        const copy = m.clone();
        made.push({ material: copy, opacity: m.opacity, depthWrite: m.depthWrite });
        return copy;
      };
      mesh.material = Array.isArray(mesh.material) ? mesh.material.map(clone) : clone(mesh.material);
    });
    group.userData.fade = made;
    memory = made;
  }
  for (const { material, opacity, depthWrite } of memory) {
    if (factor < 0.999) material.transparent = true;
    material.opacity = opacity * factor;
    material.depthWrite = factor > 0.72 && depthWrite;
  }
}

function defaultRenderer(sport: Sport): SceneRenderer {
  const renderer = pageRenderers.borrow({ antialias: wantsAntialias(`sports-${sport}`), alpha: true });
  renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
  renderer.shadowMap.enabled = true;
  renderer.shadowMap.type = PCFShadowMap;
  renderer.outputColorSpace = SRGBColorSpace;
  renderer.toneMapping = ACESFilmicToneMapping;
  renderer.toneMappingExposure = sportLook[sport].exposure;
  return renderer;
}

function canvasTexture(width: number, height: number, paint: (ctx: CanvasRenderingContext2D) => void): CanvasTexture {
  const canvas = createCanvas(width, height);
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error(NO_CANVAS_2D);
  paint(ctx);
  const texture = new CanvasTexture(canvas);
  texture.colorSpace = SRGBColorSpace;
  return texture;
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

function shadowSettings(light: DirectionalLight, half: [number, number]): void {
  light.castShadow = true;
  light.shadow.mapSize.setScalar(shadowMapSize(2048));
  const cam = light.shadow.camera;
  [cam.left, cam.right, cam.bottom, cam.top] = [-half[0], half[0], -half[1], half[1]];
  cam.near = 0.5;
  cam.far = 40;
  cam.layers.enable(SHADOW_ONLY_LAYER);
  light.shadow.bias = -0.00035;
  light.shadow.normalBias = 0.025;
}

export function addSportLights(scene: Scene, sport: Sport): void {
  if (sport === 'basketball') {
    scene.add(new HemisphereLight(0xffead8, 0x5b2c1b, 1.42));
    const key = new DirectionalLight(0xffe1bd, 1.82);
    key.position.set(-4.6, 8.4, 3.7);
    shadowSettings(key, [12, 16]);
    const fill = new DirectionalLight(0xb8d3ed, 0.92);
    fill.position.set(4.8, 4.4, -1.2);
    const front = new DirectionalLight(0xffd8b5, 0.58);
    front.position.set(0, 3.4, 6.2);
    const lamp = new PointLight(0xffc48a, 1.05, 8);
    lamp.position.set(0, 5.3, -5.7);
    scene.add(key, fill, front, lamp);
    return;
  }
  scene.add(new HemisphereLight(0xe6f0ff, 0x1d3322, 1.3));
  const sun = new DirectionalLight(0xf6f8ff, 2.8);
  sun.position.set(-5.5, 11, 4.5);
  sun.target.position.set(0, 0, -3);
  shadowSettings(sun, [14, 14]);
  const fill = new DirectionalLight(0x8eb8e6, 0.55);
  fill.position.set(5.5, 4.2, -1.6);
  scene.add(sun, sun.target, fill);
  for (const [from, to, intensity] of [
    [[-9, 16, 7], [-0.8, 0, -5.4], 1.6], [[9, 16, 7], [0.8, 0, -5.4], 1.6], [[0, 16, 14], [0, 0, 1], 1.1],
  ] as const) {
    const spot = new SpotLight(0xe8f1ff, intensity, 0, 0.36, 0.95, 0);
    spot.position.set(from[0], from[1], from[2]);
    spot.target.position.set(to[0], to[1], to[2]);
    scene.add(spot, spot.target);
  }
}

function mesh(geometry: ConstructorParameters<typeof Mesh>[0], material: Material, at: [number, number, number], shadows = true): Mesh {
  const m = new Mesh(geometry, material);
  m.position.set(...at);
  m.castShadow = shadows;
  m.receiveShadow = shadows;
  return m;
}

function buildCourt(scene: Scene, nets: SportScene['netRefs']): void {
  const catcher = mesh(new PlaneGeometry(18, 34), new ShadowMaterial({ color: 0x120b08, opacity: 0.2 }), [0, 0.004, -9], false);
  catcher.rotation.x = -Math.PI / 2;
  catcher.receiveShadow = true;
  catcher.renderOrder = -1;
  scene.add(catcher);

  const hoop = new Group();
  hoop.name = 'basketball-hoop';
  const glass = new MeshPhysicalMaterial({ color: 0xdfeef5, transparent: true, opacity: 0.32, roughness: 0.05, metalness: 0, transmission: 0 });
  const white = new MeshStandardMaterial({ color: 0xf4f4f0, roughness: 0.5 });
  const steel = new MeshStandardMaterial({ color: 0x2b2f35, roughness: 0.45, metalness: 0.6 });
  hoop.add(mesh(new BoxGeometry(1.82, 1.06, 0.045), glass, [0, 4.48, -17.13]));
  for (const [w, h, x, y] of [[1.88, 0.05, 0, 5.02], [1.88, 0.05, 0, 3.94], [0.05, 1.12, -0.925, 4.48], [0.05, 1.12, 0.925, 4.48]] as const) {
    hoop.add(mesh(new BoxGeometry(w, h, 0.06), white, [x, y, -17.13]));
  }
  for (const [w, h, x, y] of [[0.59, 0.035, 0, 4.42], [0.59, 0.035, 0, 3.98], [0.035, 0.45, -0.295, 4.2], [0.035, 0.45, 0.295, 4.2]] as const) {
    hoop.add(mesh(new BoxGeometry(w, h, 0.02), white, [x, y, -17.1]));
  }
  const rim = mesh(new TorusGeometry(hoopRim.radius, 0.026, 12, 48), new MeshStandardMaterial({ color: 0xd95217, metalness: 0.55, roughness: 0.38 }), [hoopRim.x, hoopRim.y, hoopRim.z]);
  rim.rotation.x = Math.PI / 2;
  hoop.add(rim);
  hoop.add(mesh(new BoxGeometry(0.2, 0.05, 0.1), steel, [0, 4.04, -17.06]));
  for (const x of [-0.08, 0.08]) {
    const strut = mesh(new CylinderGeometry(0.012, 0.012, 0.34), steel, [x, 3.94, -16.98]);
    strut.rotation.x = 0.9;
    hoop.add(strut);
  }
  nets.basketball = createHoopNet();
  hoop.add(nets.basketball.group);
  // the stanchion behind the board: decorative, no colliders
  const beam = (from: Vector3, to: Vector3, radius: number, material: Material) => {
    const length = from.distanceTo(to);
    const m = mesh(new CylinderGeometry(radius, radius, length, 10), material, [0, 0, 0]);
    m.position.copy(from).add(to).multiplyScalar(0.5);
    m.quaternion.setFromUnitVectors(new Vector3(0, 1, 0), to.clone().sub(from).normalize());
    hoop.add(m);
  };
  const pad = new MeshStandardMaterial({ color: 0x1f3f7a, roughness: 0.7 });
  for (const x of [-0.32, 0.32]) {
    beam(new Vector3(x, 4.3, -17.3), new Vector3(x, 1.1, -18.4), 0.06, steel);
    beam(new Vector3(x, 1.1, -18.4), new Vector3(x, 0.35, -18.45), 0.07, steel);
  }
  beam(new Vector3(-0.32, 3.3, -17.65), new Vector3(0.32, 3.3, -17.65), 0.035, steel);
  beam(new Vector3(-0.32, 2.2, -18.0), new Vector3(0.32, 2.2, -18.0), 0.035, steel);
  hoop.add(mesh(new BoxGeometry(1.3, 0.32, 1.2), pad, [0, 0.22, -18.0]));
  hoop.add(mesh(new BoxGeometry(1.1, 0.22, 0.5), pad, [0, 0.5, -18.3]));
  for (const [x, z] of [[-0.55, -17.45], [0.55, -17.45], [-0.55, -18.55], [0.55, -18.55]] as const) {
    const wheel = mesh(new CylinderGeometry(0.06, 0.06, 0.05, 14), steel, [x, 0.06, z]);
    wheel.rotation.z = Math.PI / 2;
    hoop.add(wheel);
  }
  scene.add(hoop);
}

// Pictures painted for the pitch are the same every round: painted once per page.
let grassBump: CanvasTexture | undefined;
const blurredBackdrops = new WeakMap<object, CanvasTexture | null>();

/** A grey canvas of short light strokes, for the grass's bump; one per page. */
export function grassBumpTexture(): CanvasTexture {
  grassBump ??= paintGrassBump();
  return grassBump;
}

function paintGrassBump(): CanvasTexture {
  const texture = canvasTexture(512, 512, (ctx) => {
    ctx.fillStyle = '#808080';
    ctx.fillRect(0, 0, 512, 512);
    ctx.strokeStyle = 'rgba(220,220,220,0.55)';
    ctx.lineWidth = 1;
    for (let i = 0; i < 9000; i += 1) {
      const hx = Math.abs(Math.sin(i * 12.9898) * 43758.5453) % 1;
      const hy = Math.abs(Math.sin(i * 78.233) * 24634.6345) % 1;
      const x = hx * 512;
      const y = hy * 512;
      ctx.beginPath();
      ctx.moveTo(x, y);
      ctx.lineTo(x + (hx - 0.5) * 3, y - 4 - hy * 4);
      ctx.stroke();
    }
  });
  texture.colorSpace = '';
  texture.wrapS = RepeatWrapping;
  texture.wrapT = RepeatWrapping;
  texture.repeat.set(2.1, 3.2);
  return texture;
}

function blurredCopy(image: CanvasImageSource & { width: number; height: number }): CanvasTexture | null {
  // WebKitGTK's 2-D canvas has no filter: soften by drawing a small copy back
  // up smoothed, and brighten by 5 % by adding a faint copy of itself.
  const small = createCanvas(Math.max(1, Math.round(image.width / 3)), Math.max(1, Math.round(image.height / 3)));
  const canvas = createCanvas(image.width, image.height);
  const smallCtx = small.getContext('2d');
  const ctx = canvas.getContext('2d');
  if (!ctx || !smallCtx) return null;
  smallCtx.imageSmoothingQuality = 'high';
  smallCtx.drawImage(image, 0, 0, small.width, small.height);
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(small, 0, 0, image.width, image.height);
  ctx.globalCompositeOperation = 'lighter';
  ctx.globalAlpha = 0.05;
  ctx.drawImage(small, 0, 0, image.width, image.height);
  const texture = new CanvasTexture(canvas);
  texture.colorSpace = SRGBColorSpace;
  return texture;
}

function buildPitch(scene: Scene, nets: SportScene['netRefs']): void {
  const backdropMaterial = new MeshBasicMaterial({ color: 0xd9e6ef, fog: false });
  backdropMaterial.map = loadSceneTexture(sceneImages.stadium, undefined, (loaded) => {
    const image = loaded.image as HTMLImageElement;
    if (!blurredBackdrops.has(image)) blurredBackdrops.set(image, blurredCopy(image));
    const blurred = blurredBackdrops.get(image);
    if (!blurred) return;
    backdropMaterial.map = blurred;
    backdropMaterial.needsUpdate = true;
  });
  scene.add(mesh(new PlaneGeometry(23.3, 13.1), backdropMaterial, [0, 0.02, -9.85], false));

  const grassMap = loadSceneTexture(sceneImages.grass, (t: Texture) => t.repeat.set(13.333, 13.333));
  const grass = mesh(new PlaneGeometry(40, 30), new MeshStandardMaterial({
    map: grassMap, bumpMap: grassBumpTexture(), bumpScale: 0.055, color: 0xc6e8b4, roughness: 0.9,
  }), [0, 0, -0.15], false);
  grass.rotation.x = -Math.PI / 2;
  grass.receiveShadow = true;
  scene.add(grass);

  const band = 5 * pitchScale;
  const stripes = canvasTexture(64, 512, (ctx) => {
    // 20 units along z, from z = -10.8 (far) to 9.2 (near)
    for (let py = 0; py < 512; py += 1) {
      const z = -10.8 + (py / 512) * 20;
      const k = Math.floor((z - goalFrame.frontZ) / band);
      ctx.fillStyle = k % 2 === 0 ? 'rgba(255,255,255,0.06)' : 'rgba(0,0,0,0.14)';
      ctx.fillRect(0, py, 64, 1);
    }
  });
  const mow = mesh(new PlaneGeometry(40, 20), new MeshBasicMaterial({ map: stripes, transparent: true, depthWrite: false }), [0, 0.004, -0.8], false);
  mow.rotation.x = -Math.PI / 2;
  scene.add(mow);

  const lineMaterial = new MeshStandardMaterial({ color: 0xe6eee3, roughness: 0.8 });
  const lineWidth = 0.12 * pitchScale;
  const strips: StaticPiece[] = [];
  const strip = (x0: number, z0: number, x1: number, z1: number) => {
    const length = Math.hypot(x1 - x0, z1 - z0);
    const placement = new Object3D();
    placement.position.set((x0 + x1) / 2, 0.024, (z0 + z1) / 2);
    placement.rotation.y = -Math.atan2(z1 - z0, x1 - x0);
    strips.push({ geometry: new BoxGeometry(length, 0.018, lineWidth), placement });
  };
  const fz = goalFrame.frontZ;
  strip(-20, fz, 20, fz);
  for (const [w, d] of [[18.32, 5.5], [40.32, 16.5]]) {
    const hw = (w / 2) * pitchScale;
    const z = fz + d * pitchScale;
    strip(-hw, fz, -hw, z);
    strip(hw, fz, hw, z);
    strip(-hw, z, hw, z);
  }
  const boxFront = fz + 16.5 * pitchScale;
  const arcR = 9.15 * pitchScale;
  const reach = Math.acos((boxFront - penaltySpotZ) / arcR);
  for (let i = 0; i < 40; i += 1) {
    const a0 = -reach + (2 * reach * i) / 40;
    const a1 = -reach + (2 * reach * (i + 1)) / 40;
    strip(Math.sin(a0) * arcR, penaltySpotZ + Math.cos(a0) * arcR, Math.sin(a1) * arcR, penaltySpotZ + Math.cos(a1) * arcR);
  }
  const lines = mesh(mergeStatic(strips), lineMaterial, [0, 0, 0], false);
  lines.name = 'pitch-lines';
  lines.receiveShadow = true;
  scene.add(lines);
  const spot = mesh(new CircleGeometry(0.11 * pitchScale, 24), lineMaterial, [0, 0.025, penaltySpotZ], false);
  spot.rotation.x = -Math.PI / 2;
  scene.add(spot);

  const shade = canvasTexture(8, 128, (ctx) => {
    const g = ctx.createLinearGradient(0, 0, 0, 128);
    g.addColorStop(0, 'rgba(3,8,12,.62)');
    g.addColorStop(1, 'rgba(3,8,12,0)');
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, 8, 128);
  });
  const shadeStrip = mesh(new PlaneGeometry(40, 5), new MeshBasicMaterial({ map: shade, transparent: true, depthWrite: false }), [0, 0.006, -7.6], false);
  shadeStrip.rotation.x = -Math.PI / 2;
  scene.add(shadeStrip);
  const lineShade = mesh(new PlaneGeometry(goalFrame.width + 0.5, 0.5), new MeshBasicMaterial({ color: 0x000000, transparent: true, opacity: 0.22, depthWrite: false }), [0, 0.007, fz], false);
  lineShade.rotation.x = -Math.PI / 2;
  scene.add(lineShade);

  const goal = new Group();
  goal.name = 'soccer-goal';
  const tubes: StaticPiece[] = [];
  const tube = (geometry: BufferGeometry, at: Vector3, quaternion = new Quaternion()) => {
    const placement = new Object3D();
    placement.position.copy(at);
    placement.quaternion.copy(quaternion);
    tubes.push({ geometry, placement });
  };
  const pole = (from: Vector3, to: Vector3, radius = goalFrame.postRadius) => {
    tube(
      new CylinderGeometry(radius, radius, from.distanceTo(to), 16),
      from.clone().add(to).multiplyScalar(0.5),
      new Quaternion().setFromUnitVectors(new Vector3(0, 1, 0), to.clone().sub(from).normalize()),
    );
  };
  const { width, rearWidth, height, backZ } = goalFrame;
  const hw = width / 2;
  const rw = rearWidth / 2;
  const rearTop = height - 0.2;
  for (const s of [-1, 1]) {
    pole(new Vector3(s * hw, 0, fz), new Vector3(s * hw, height, fz));
    pole(new Vector3(s * hw, height, fz), new Vector3(s * rw, rearTop, backZ), goalFrame.postRadius * 0.6);
    pole(new Vector3(s * hw, 0.02, fz), new Vector3(s * rw, 0.02, backZ), goalFrame.postRadius * 0.5);
    pole(new Vector3(s * rw, 0, backZ), new Vector3(s * rw, rearTop, backZ), goalFrame.postRadius * 0.6);
    tube(new CylinderGeometry(0.11, 0.13, 0.04, 16), new Vector3(s * hw, 0.02, fz));
  }
  pole(new Vector3(-hw - goalFrame.postRadius, height, fz), new Vector3(hw + goalFrame.postRadius, height, fz));
  pole(new Vector3(-rw, 0.02, backZ), new Vector3(rw, 0.02, backZ), goalFrame.postRadius * 0.5);
  // the frame never moves: one draw for all its tubes
  const frame = mesh(mergeStatic(tubes), new MeshStandardMaterial({ color: 0xf5f7f8, roughness: 0.35, metalness: 0.2 }), [0, 0, 0]);
  frame.name = 'goal-frame';
  goal.add(frame);
  nets.soccer = createGoalNet();
  goal.add(nets.soccer.group);
  scene.add(goal);
}

export function createSportScene(container: HTMLElement, sport: Sport, makeRenderer: RendererFactory = defaultRenderer): SportScene {
  preloadAllBalls();
  sportTextures(sport);
  const look = sportLook[sport];
  const scene = new Scene();
  scene.background = new Color(look.background);
  if (sport === 'basketball') {
    scene.background = loadSceneTexture(sceneImages.arena);
  } else {
    scene.fog = new Fog(0x0b1821, 17, 34);
  }
  const world = createSportWorld();
  const camera = new PerspectiveCamera(look.fov, 1, 0.1, 100);
  camera.position.set(look.camera[0], look.camera[1], look.camera[2]);
  camera.lookAt(look.lookAt[0], look.lookAt[1], look.lookAt[2]);
  const renderer = makeRenderer(sport);
  container.replaceChildren(renderer.domElement);

  addSportLights(scene, sport);
  const netRefs: SportScene['netRefs'] = {};
  if (sport === 'basketball') buildCourt(scene, netRefs);
  else buildPitch(scene, netRefs);
  addSportColliders(world, sport);

  let setSoccerCombo: SportScene['setSoccerCombo'];
  let readyBall: Group | undefined;
  if (sport === 'soccer') {
    setSoccerCombo = buildSoccerScreens(scene);
    readyBall = sportBall('soccer');
    readyBall.position.set(0, SOCCER_BALL_RADIUS, penaltySpotZ);
    scene.add(readyBall);
  }

  const resize = () => {
    const box = container.getBoundingClientRect();
    renderer.setSize(box.width, box.height, false);
    camera.aspect = box.width / Math.max(1, box.height);
    camera.updateProjectionMatrix();
  };
  resize();

  const warm = async (isAlive: () => boolean) => {
    renderer.compile(scene, camera);
    await wait(500);
    if (!isAlive()) return;
    renderer.render(scene, camera);
    await preloadBall(sport);
    if (!isAlive()) return;
    const group = new Group();
    const plain = sportBall(sport);
    const faded = sportBall(sport);
    plain.position.y = -50;
    faded.position.y = -50;
    group.add(plain, faded);
    await wait(0);
    if (!isAlive()) return;
    setGroupOpacity(faded, 0.5);
    scene.add(group);
    renderer.compile(scene, camera);
    await wait(300);
    if (!isAlive()) {
      scene.remove(group);
      return;
    }
    renderer.render(scene, camera);
    scene.remove(group);
  };

  return { scene, camera, renderer, resize, world, netRefs, setSoccerCombo, readyBall, warm };
}

/** Frees what the scene and the shared balls hold in its renderer, and gives the renderer back. */
export function releaseSportScene(built: SportScene): void {
  disposeDrawn(built.scene);
  releaseBallDrawing();
  pageRenderers.giveBack(built.renderer);
}
