// The drum stage in three.js: built once, then posed every frame from a
// `DrumPose`. Everything it creates is tracked and released by `dispose`.
import * as THREE from 'three';
import type { DrumPose, StickPose } from './drumMotion';
import { HALO_COUNT, RING_COUNT, STRIP_COUNT, stickSpan } from './drumMotion';
import { leatherMaps, woodMaps, type SurfaceMaps } from './drumTextures';
import { RenderQuality, wantsAntialias } from '../../gameKit/renderQuality';
import { mergeStatic } from '../../gameKit/mergeStatic';
import { shadowMapSize } from '../../gameKit/softwareDrawing';
import { pageRenderers } from '../../gameKit/pageRenderers';

/** What the stage component needs from a scene; tests hand it a fake. */
export interface DrumSceneView {
  resize(width: number, height: number): void;
  render(pose: DrumPose, phraseColor: string): void;
  dispose(): void;
}

export type DrumSceneFactory = (host: HTMLElement) => DrumSceneView;

const HEAD_HEIGHT = 1.728;
const STICK_TIP_RADIUS = 0.072;

interface Stick {
  group: THREE.Group;
  shaft: THREE.Mesh;
  tip: THREE.Mesh;
  butt: THREE.Mesh;
}

class Tracker {
  private readonly items: { dispose: () => void }[] = [];
  add<T extends { dispose: () => void }>(item: T): T {
    this.items.push(item);
    return item;
  }
  disposeAll(): void {
    for (const item of this.items.splice(0)) item.dispose();
  }
}

function mapTexture(track: Tracker, pixels: Uint8Array, size: number, repeat: number, srgb: boolean): THREE.DataTexture {
  const texture = track.add(new THREE.DataTexture(pixels, size, size, THREE.RGBAFormat));
  texture.wrapS = THREE.RepeatWrapping;
  texture.wrapT = THREE.RepeatWrapping;
  texture.repeat.set(repeat, repeat);
  texture.magFilter = THREE.LinearFilter;
  texture.minFilter = THREE.LinearMipmapLinearFilter;
  texture.generateMipmaps = true;
  texture.anisotropy = 4;
  if (srgb) texture.colorSpace = THREE.SRGBColorSpace;
  texture.needsUpdate = true;
  return texture;
}

function surfaceMaterial(track: Tracker, maps: SurfaceMaps, tint: string, repeat: number): THREE.MeshStandardMaterial {
  return track.add(
    new THREE.MeshStandardMaterial({
      color: tint,
      map: mapTexture(track, maps.color, maps.size, repeat, true),
      normalMap: mapTexture(track, maps.normal, maps.size, repeat, false),
      roughnessMap: mapTexture(track, maps.roughness, maps.size, repeat, false),
      roughness: 1,
      metalness: 0,
    }),
  );
}

export const createDrumScene: DrumSceneFactory = (host) => {
  const track = new Tracker();
  const renderer = pageRenderers.borrow({ antialias: wantsAntialias('drum'), alpha: false });
  try {
    return buildScene(host, renderer, track);
  } catch (error) {
    track.disposeAll();
    pageRenderers.giveBack(renderer);
    throw error;
  }
};

function buildScene(host: HTMLElement, renderer: THREE.WebGLRenderer, track: Tracker): DrumSceneView {
  renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 1.65));
  renderer.shadowMap.enabled = true;
  renderer.shadowMap.type = THREE.PCFShadowMap;
  const quality = new RenderQuality(renderer, 'drum');
  renderer.outputColorSpace = THREE.SRGBColorSpace;
  renderer.toneMapping = THREE.ACESFilmicToneMapping;
  renderer.toneMappingExposure = 1.06;
  renderer.domElement.className = 'drum-stage-canvas';
  host.appendChild(renderer.domElement);

  const scene = new THREE.Scene();
  scene.background = new THREE.Color('#0c121a');
  scene.fog = new THREE.Fog('#0c121a', 13, 34);

  const camera = new THREE.PerspectiveCamera(43, 1, 0.1, 60);
  camera.position.set(0, 4.65, 7.3);
  camera.lookAt(0, 1.45, -0.3);

  // lights
  scene.add(new THREE.HemisphereLight('#ccdff0', '#373021', 1.35));
  const key = new THREE.SpotLight('#ffe5ba', 95, 30, 0.65, 0.65, 1.2);
  key.position.set(-4.5, 8, 4);
  key.target.position.set(0, 1, 0);
  key.castShadow = true;
  key.shadow.mapSize.setScalar(shadowMapSize(1024));
  // its shadow map lives in the page's kept context until disposed
  track.add(key.shadow);
  const rim = new THREE.SpotLight('#80cadd', 65, 26, 0.6, 0.7, 1.3);
  rim.position.set(5, 6, -2);
  rim.target.position.set(0, 1, 0);
  const warm = new THREE.PointLight('#f0a453', 12, 12);
  warm.position.set(0, 3, -3);
  scene.add(key, key.target, rim, rim.target, warm);

  // materials
  const wood = surfaceMaterial(track, woodMaps(), '#73321b', 2);
  const floorWood = surfaceMaterial(track, woodMaps(512, 23), '#5b3a26', 3);
  const leather = surfaceMaterial(track, leatherMaps(), '#d7b98f', 3);
  const darkMetal = track.add(new THREE.MeshStandardMaterial({ color: '#202730', metalness: 0.75, roughness: 0.42 }));
  const brass = track.add(new THREE.MeshStandardMaterial({ color: '#bc9050', metalness: 0.9, roughness: 0.32 }));
  const teal = track.add(new THREE.MeshStandardMaterial({ color: '#70bbbd', emissive: '#70bbbd', emissiveIntensity: 0.5 }));
  const stickWood = track.add(new THREE.MeshStandardMaterial({ color: '#e2c08f', roughness: 0.55 }));
  const stickButt = track.add(new THREE.MeshStandardMaterial({ color: '#2a1f18', roughness: 0.7 }));
  const panelMaterial = track.add(new THREE.MeshStandardMaterial({ color: '#161c24', roughness: 0.8, metalness: 0.2 }));

  const mesh = (geometry: THREE.BufferGeometry, material: THREE.Material, shadows = true) => {
    const m = new THREE.Mesh(track.add(geometry), material);
    m.castShadow = shadows;
    m.receiveShadow = shadows;
    return m;
  };

  // floor and riser
  const floor = mesh(new THREE.CircleGeometry(15, 64), floorWood, false);
  floor.receiveShadow = true;
  floor.rotation.x = -Math.PI / 2;
  floor.position.y = -0.07;
  const riser = mesh(new THREE.CylinderGeometry(3.9, 4.15, 0.22, 72), darkMetal);
  riser.position.y = 0.04;
  const rimRing = mesh(new THREE.TorusGeometry(3.94, 0.025, 8, 96), teal, false);
  rimRing.rotation.x = Math.PI / 2;
  rimRing.position.y = 0.16;
  scene.add(floor, riser, rimRing);

  // the drum, which rocks as one piece
  const drum = new THREE.Group();
  const profile = [[1.28, 0.64], [1.37, 0.72], [1.48, 1.12], [1.44, 1.48], [1.31, 1.72]].map(
    ([r, y]) => new THREE.Vector2(r, y),
  );
  const shell = mesh(new THREE.LatheGeometry(profile, 72), wood);
  (shell.material as THREE.MeshStandardMaterial).side = THREE.DoubleSide;
  const head = new THREE.Group();
  head.position.y = HEAD_HEIGHT;
  const headDisc = mesh(new THREE.CircleGeometry(1.305, 72), leather);
  headDisc.rotation.x = -Math.PI / 2;
  const centreMark = new THREE.Mesh(
    track.add(new THREE.RingGeometry(0.19, 0.205, 48)),
    track.add(new THREE.MeshBasicMaterial({ color: '#6b4a2e', transparent: true, opacity: 0.45, depthWrite: false })),
  );
  centreMark.rotation.x = -Math.PI / 2;
  centreMark.position.y = 0.002;
  head.add(headDisc, centreMark);
  drum.add(shell, head);
  for (const y of [0.66, 1.7]) {
    const hoop = mesh(new THREE.TorusGeometry(1.315, 0.03, 10, 96), brass);
    hoop.rotation.x = Math.PI / 2;
    hoop.position.y = y;
    drum.add(hoop);
  }
  // the 80 studs and 20 rods are static on the drum: one draw each rather than one per piece
  const studGeometry = track.add(new THREE.SphereGeometry(0.035, 10, 8));
  const rodGeometry = track.add(new THREE.CylinderGeometry(0.014, 0.014, 1, 8));
  const studs: THREE.Object3D[] = [];
  const rods: THREE.Object3D[] = [];
  for (let c = 0; c < 40; c += 1) {
    const angle = (c / 40) * Math.PI * 2;
    const at = (radius: number, y: number) => new THREE.Vector3(Math.cos(angle) * radius, y, Math.sin(angle) * radius);
    for (const y of [0.76, 1.61]) {
      const stud = new THREE.Object3D();
      stud.position.copy(at(1.36, y));
      studs.push(stud);
    }
    if (c % 2 === 0) {
      const rod = new THREE.Object3D();
      placeBetween(rod, at(1.32, 0.78), at(1.38, 1.53));
      rods.push(rod);
    }
  }
  drum.add(mergedMesh(track, studGeometry, studs, brass), mergedMesh(track, rodGeometry, rods, darkMetal));
  scene.add(drum);

  // stand: two crossed legs
  const legGeometry = track.add(new THREE.CylinderGeometry(0.075, 0.075, 1, 12));
  const legs = [
    [new THREE.Vector3(-0.9, 0.18, -0.8), new THREE.Vector3(0.9, 0.64, 0.8)],
    [new THREE.Vector3(0.9, 0.18, -0.8), new THREE.Vector3(-0.9, 0.64, 0.8)],
  ].map(([from, to]) => {
    const leg = new THREE.Object3D();
    placeBetween(leg, from, to);
    return leg;
  });
  const stand = mergedMesh(track, legGeometry, legs, darkMetal);
  stand.castShadow = true;
  scene.add(stand);

  // back wall: panels on an arc, each with a light strip beside it
  const panelGeometry = track.add(new THREE.BoxGeometry(0.34, 5.4, 0.28));
  const stripGeometry = track.add(new THREE.BoxGeometry(0.035, 3.5, 0.04));
  const stripMaterials: THREE.MeshBasicMaterial[] = [];
  const panels: THREE.Object3D[] = [];
  for (let i = 0; i < STRIP_COUNT; i += 1) {
    const x = 0.58 * (i - 9);
    const z = -4.4 + 0.14 * Math.abs(i - 9);
    const panel = new THREE.Object3D();
    panel.position.set(x, 2.7, z);
    panels.push(panel);
    const stripMaterial = track.add(new THREE.MeshBasicMaterial({ color: '#000000', toneMapped: false }));
    stripMaterials.push(stripMaterial);
    const strip = new THREE.Mesh(stripGeometry, stripMaterial);
    strip.position.set(x + 0.21, 2.7, z + 0.1);
    scene.add(strip);
  }
  const wall = mergedMesh(track, panelGeometry, panels, panelMaterial);
  wall.receiveShadow = true;
  scene.add(wall);

  // drumsticks
  const shaftGeometry = track.add(new THREE.CylinderGeometry(0.038, 0.05, 1, 14));
  const tipGeometry = track.add(new THREE.SphereGeometry(STICK_TIP_RADIUS, 16, 12));
  const buttGeometry = track.add(new THREE.CylinderGeometry(0.056, 0.056, 0.14, 14));
  const makeStick = (): Stick => {
    const group = new THREE.Group();
    const shaft = new THREE.Mesh(shaftGeometry, stickWood);
    const tip = new THREE.Mesh(tipGeometry, stickWood);
    const butt = new THREE.Mesh(buttGeometry, stickButt);
    for (const part of [shaft, tip, butt]) part.castShadow = true;
    group.add(shaft, tip, butt);
    scene.add(group);
    return { group, shaft, tip, butt };
  };
  const sticks: [Stick, Stick] = [makeStick(), makeStick()];

  // impact rings, the head's centre ring and the beat halos
  const ringGeometry = track.add(new THREE.RingGeometry(0.3, 0.36, 64));
  const rings = Array.from({ length: RING_COUNT }, () => {
    const material = track.add(
      new THREE.MeshBasicMaterial({ color: '#ffdd96', transparent: true, depthWrite: false, blending: THREE.AdditiveBlending }),
    );
    const ring = new THREE.Mesh(ringGeometry, material);
    ring.rotation.x = -Math.PI / 2;
    ring.position.y = 0.006;
    head.add(ring);
    return { ring, material };
  });
  const centreRing = new THREE.Mesh(
    track.add(new THREE.RingGeometry(0.32, 0.34, 64)),
    track.add(new THREE.MeshBasicMaterial({ color: '#ffdd96', transparent: true, opacity: 0.7, depthWrite: false })),
  );
  centreRing.rotation.x = -Math.PI / 2;
  centreRing.position.y = 0.004;
  head.add(centreRing);
  const haloGeometry = track.add(new THREE.TorusGeometry(0.16, 0.028, 12, 48));
  const haloMaterial = track.add(
    new THREE.MeshStandardMaterial({ color: '#ffcf6a', emissive: '#ffb640', emissiveIntensity: 2.2, metalness: 0.3, roughness: 0.3 }),
  );
  const halos = Array.from({ length: HALO_COUNT }, () => {
    const halo = new THREE.Mesh(haloGeometry, haloMaterial);
    halo.rotation.x = Math.PI / 2;
    scene.add(halo);
    return halo;
  });

  const stripColor = new THREE.Color();
  const up = new THREE.Vector3(0, 1, 0);
  const direction = new THREE.Vector3();

  const poseStick = (stick: Stick, pose: StickPose) => {
    const span = stickSpan(pose);
    stick.group.position.set(span.centre.x, span.centre.y, span.centre.z);
    direction.set(span.direction.x, span.direction.y, span.direction.z);
    stick.group.quaternion.setFromUnitVectors(up, direction);
    // stretch only the shaft, so the tip stays round
    stick.shaft.scale.set(1, span.length, 1);
    stick.tip.position.set(0, span.length / 2, 0);
    stick.butt.position.set(0, -span.length / 2 + 0.07, 0);
  };

  return {
    resize(width, height) {
      if (!(width > 0 && height > 0)) return;
      renderer.setSize(width, height, false);
      camera.aspect = width / height;
      camera.updateProjectionMatrix();
    },
    render(pose, phraseColor) {
      poseStick(sticks[0], pose.sticks[0]);
      poseStick(sticks[1], pose.sticks[1]);
      drum.rotation.z = pose.drumRock;
      head.scale.set(pose.headScale, 1, pose.headScale);
      pose.rings.forEach((ringPose, r) => {
        const { ring, material } = rings[r];
        ring.visible = ringPose.visible;
        ring.scale.set(ringPose.scale, ringPose.scale, 1);
        material.opacity = ringPose.opacity;
        material.color.set(pose.ringColor);
      });
      centreRing.scale.set(pose.centreRingScale, pose.centreRingScale, 1);
      pose.halos.forEach((haloPose, k) => {
        const halo = halos[k];
        halo.visible = haloPose.visible;
        halo.position.set(haloPose.position.x, haloPose.position.y, haloPose.position.z);
        halo.scale.setScalar(haloPose.scale);
      });
      stripColor.set(phraseColor);
      pose.strips.forEach((brightness, i) => stripMaterials[i].color.copy(stripColor).multiplyScalar(brightness));
      warm.intensity = pose.warmLight;
      quality.drawnAt(performance.now());
      renderer.render(scene, camera);
    },
    dispose() {
      track.disposeAll();
      pageRenderers.giveBack(renderer);
    },
  };
}

/** Stretches a unit-height cylinder from one point to another. */
function placeBetween(object: THREE.Object3D, from: THREE.Vector3, to: THREE.Vector3): void {
  const span = new THREE.Vector3().subVectors(to, from);
  object.position.copy(from).addScaledVector(span, 0.5);
  object.quaternion.setFromUnitVectors(new THREE.Vector3(0, 1, 0), span.clone().normalize());
  object.scale.set(1, span.length(), 1);
}

/** One mesh holding a copy of `geometry` at each placement, so static repeats cost one draw. */
function mergedMesh(track: Tracker, geometry: THREE.BufferGeometry, placements: THREE.Object3D[], material: THREE.Material): THREE.Mesh {
  return new THREE.Mesh(track.add(mergeStatic(placements.map((placement) => ({ geometry, placement })))), material);
}
