// The basketball and the football: each kind's glTF model is loaded once per
// page, stripped of its flat parts, normalised to a ball of diameter 2 and
// handed out as clones inside ball groups that show a plain sphere until then.
import {
  Box3, CircleGeometry, Group, Mesh, MeshBasicMaterial, MeshStandardMaterial, RepeatWrapping, SRGBColorSpace,
  SphereGeometry, Vector3, type Material, type Object3D, type Texture,
} from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { disposeDrawn } from '../gameKit/releaseDrawing';
import { SHADOW_ONLY_LAYER, drawingLimits } from '../gameKit/softwareDrawing';
import { loadImageTextureAsync } from './imageTexture';
import basketballModelUrl from '../assets/sports/basketball.glb?url';
import soccerModelUrl from '../assets/sports/soccer.glb?url';
import soccerLightModelUrl from '../assets/sports/soccer-light.glb?url';
import basketballSurfaceUrl from '../assets/sports/basketball-surface.png?url';
import basketballGroovesUrl from '../assets/sports/basketball-grooves.png?url';

export type BallKind = 'basketball' | 'soccer';

export interface BallTextures {
  surface: Texture;
  grooves: Texture;
}

export const ROUND_MESH_MIN = 0.65;
/** Vertex positions are 32-bit floats: 0.65 is stored a hair below itself. */
const ROUND_TOLERANCE = 1e-6;
export const NO_ROUND_MESH = 'Sports ball model contains no round mesh';
export const INVALID_BOUNDS = 'Sports ball model has invalid bounds';

const placeholderGeometry = new SphereGeometry(1, 32, 24);
// a ball model has some 12,000 triangles; its shadow looks the same from a few hundred
const shadowStandInGeometry = new SphereGeometry(1, 16, 12);
const placeholderMaterials: Record<BallKind, MeshStandardMaterial> = {
  basketball: new MeshStandardMaterial({ color: 0xb94a18, roughness: 0.72, metalness: 0 }),
  soccer: new MeshStandardMaterial({ color: 0xf4f5f1, roughness: 0.58, metalness: 0 }),
};

/** Smallest over largest extent of the mesh's world box; 0 for an empty box. */
export function ballRoundness(mesh: Object3D): number {
  const size = new Box3().setFromObject(mesh).getSize(new Vector3());
  const largest = Math.max(size.x, size.y, size.z);
  if (!(largest > 0)) return 0;
  return Math.min(size.x, size.y, size.z) / largest;
}

export function isRoundMesh(mesh: Object3D): boolean {
  return ballRoundness(mesh) >= ROUND_MESH_MIN - ROUND_TOLERANCE;
}

export function tuneBallMaterial(material: Material, kind: BallKind, textures: BallTextures | null): void {
  if (!(material instanceof MeshStandardMaterial)) return;
  if (kind === 'basketball') {
    const seam = material.name.toLowerCase().includes('black');
    material.map = textures ? (seam ? textures.grooves : textures.surface) : null;
    material.color.setHex(textures ? 0xffffff : seam ? 0x191613 : 0xc45a24);
    material.bumpMap = textures ? textures.surface : null;
    material.bumpScale = 0.008;
    material.roughness = 0.68;
    material.alphaTest = 0;
    material.transparent = false;
  }
  material.metalness = 0;
  material.roughness = Math.max(0.42, material.roughness);
  if (material.map) material.map.anisotropy = 8;
  material.needsUpdate = true;
}

/** Drops the flat parts, retouches the ball's materials and wraps it at diameter 2 around the origin. */
export function normaliseBallModel(scene: Object3D, kind: BallKind, textures: BallTextures | null): Group {
  scene.updateMatrixWorld(true);
  const meshes: Mesh[] = [];
  scene.traverse((node) => {
    if ((node as Mesh).isMesh) meshes.push(node as Mesh);
  });
  const round = meshes.filter(isRoundMesh);
  if (round.length === 0) throw new Error(NO_ROUND_MESH);
  for (const mesh of meshes) {
    if (!round.includes(mesh)) {
      mesh.removeFromParent();
      continue;
    }
    mesh.castShadow = true;
    mesh.receiveShadow = true;
    const materials = Array.isArray(mesh.material) ? mesh.material : [mesh.material];
    for (const material of materials) tuneBallMaterial(material, kind, textures);
  }
  scene.updateMatrixWorld(true);
  const box = new Box3().setFromObject(scene);
  const centre = box.getCenter(new Vector3());
  const size = box.getSize(new Vector3());
  const d = Math.max(size.x, size.y, size.z);
  if (!Number.isFinite(d) || !(d > 0)) throw new Error(INVALID_BOUNDS);
  scene.position.sub(centre);
  const wrapper = new Group();
  wrapper.add(scene);
  wrapper.scale.setScalar(2 / d);
  wrapper.userData.sourceDiameter = d;
  return wrapper;
}

export interface BallSources {
  loadScene: (kind: BallKind) => Promise<Object3D>;
  basketballTextures: Promise<BallTextures | null>;
}

export interface BallModels {
  loadBallModel: (kind: BallKind) => Promise<Group>;
  preloadBall: (kind: BallKind) => Promise<void>;
  preloadAllBalls: () => void;
  createBallGroup: (kind: BallKind, radius: number) => Group;
  /** Drops the shared balls' copies in the renderers that drew them; the next renderer uploads them again. */
  releaseBallDrawing: () => void;
}

/** One page's ball models over the given file sources. */
export function createBallModels(sources: BallSources): BallModels {
  const ballModelCache = new Map<BallKind, Promise<Group>>();
  const loaded: Group[] = [];

  const loadBallModel = (kind: BallKind): Promise<Group> => {
    const cached = ballModelCache.get(kind);
    if (cached) return cached;
    const pending = kind === 'basketball'
      ? Promise.all([sources.loadScene(kind), sources.basketballTextures])
        .then(([scene, textures]) => normaliseBallModel(scene, kind, textures))
      : sources.loadScene(kind).then((scene) => normaliseBallModel(scene, kind, null));
    // callers that never look at the outcome must not see an unhandled rejection
    pending.then((model) => loaded.push(model), () => undefined);
    ballModelCache.set(kind, pending);
    return pending;
  };

  const preloadBall = (kind: BallKind): Promise<void> => loadBallModel(kind).then(() => undefined, () => undefined);

  const preloadAllBalls = (): void => {
    void preloadBall('basketball');
    void preloadBall('soccer');
  };

  const createBallGroup = (kind: BallKind, radius: number): Group => {
    const { coarseShadowCasters } = drawingLimits();
    const outer = new Group();
    const holder = new Group();
    const placeholder = new Mesh(placeholderGeometry, placeholderMaterials[kind]);
    placeholder.scale.setScalar(radius);
    placeholder.castShadow = !coarseShadowCasters;
    placeholder.receiveShadow = true;
    holder.add(placeholder);
    outer.userData.ballMesh = holder;
    outer.add(holder);
    loadBallModel(kind).then((model) => {
      try {
        const clone = model.clone(true);
        clone.scale.multiplyScalar(radius);
        if (coarseShadowCasters) clone.traverse((node) => { node.castShadow = false; });
        holder.clear();
        holder.add(clone);
        holder.userData.modelLoaded = true;
      } catch {
        holder.userData.modelLoaded = false;
      }
    }, () => {
      holder.userData.modelLoaded = false;
    });
    const shadow = new Mesh(
      new CircleGeometry(0.86 * radius, 48),
      new MeshBasicMaterial({ color: 0x000000, transparent: true, opacity: 0.22, depthWrite: false }),
    );
    shadow.rotation.x = -Math.PI / 2;
    shadow.position.y = -0.98 * radius;
    shadow.scale.set(1, 0.38, 1);
    shadow.castShadow = false;
    shadow.receiveShadow = false;
    outer.userData.shadowMesh = shadow;
    outer.add(shadow);
    if (coarseShadowCasters) {
      // the blob's material: three.js compiles a program for every mesh of a
      // scene, and one that is never drawn keeps its shaders for good
      const standIn = new Mesh(shadowStandInGeometry, shadow.material);
      standIn.scale.setScalar(radius);
      standIn.castShadow = true;
      standIn.layers.set(SHADOW_ONLY_LAYER);
      outer.add(standIn);
    }
    return outer;
  };

  const releaseBallDrawing = (): void => {
    placeholderGeometry.dispose();
    shadowStandInGeometry.dispose();
    for (const material of Object.values(placeholderMaterials)) material.dispose();
    for (const model of loaded) disposeDrawn(model);
  };

  return { loadBallModel, preloadBall, preloadAllBalls, createBallGroup, releaseBallDrawing };
}

async function loadTexture(url: string): Promise<Texture> {
  const texture = await loadImageTextureAsync(url);
  texture.colorSpace = SRGBColorSpace;
  texture.flipY = false;
  texture.wrapS = RepeatWrapping;
  texture.wrapT = RepeatWrapping;
  texture.anisotropy = 8;
  texture.needsUpdate = true;
  return texture;
}

const modelUrls: Record<BallKind, string> = { basketball: basketballModelUrl, soccer: soccerModelUrl };
const lightModelUrls: Partial<Record<BallKind, string>> = { soccer: soccerLightModelUrl };

/** The model file a ball kind loads: the lighter one where the drawing limits ask for it and there is one. */
export function ballModelUrl(kind: BallKind, limits = drawingLimits()): string {
  return (limits.lightModels ? lightModelUrls[kind] : undefined) ?? modelUrls[kind];
}
const gltfLoader = new GLTFLoader();
const basketballTextures: Promise<BallTextures | null> = Promise.all([
  loadTexture(basketballSurfaceUrl),
  loadTexture(basketballGroovesUrl),
]).then(([surface, grooves]) => ({ surface, grooves }), () => null);

const pageBalls = createBallModels({
  loadScene: (kind) => gltfLoader.loadAsync(ballModelUrl(kind)).then((gltf) => gltf.scene),
  basketballTextures,
});

export const { loadBallModel, preloadBall, preloadAllBalls, createBallGroup, releaseBallDrawing } = pageBalls;
