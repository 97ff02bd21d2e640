// The shooting range drawn with three.js: background picture, lights, the gun,
// twelve cut-out targets, projectiles, muzzle flashes and impacts.
import {
  AdditiveBlending, BoxGeometry, CircleGeometry, CylinderGeometry, DirectionalLight, DoubleSide, Group,
  HemisphereLight, Mesh, MeshBasicMaterial, MeshStandardMaterial, NormalBlending, PCFShadowMap, PerspectiveCamera, PlaneGeometry,
  PointLight, Scene, ShadowMaterial, SphereGeometry, TorusGeometry, type Material, type Object3D,
} from 'three';
import type { ImpactPlan, ParticleState } from './impactModel';
import {
  TARGET_COUNT, TARGET_DEPTH, conveyorX, paintballBand, rangeCamera, rangeLayouts, targetPictureOf, type Vec3,
} from './rangeModel';
import { backdropTexture, cutoutTexture } from './rangeTextures';
import type { ImpactView, ProjectileView, RangeView, RemovableView } from './rangeView';
import type { ShootingScene } from './shootingVariant';
import { RenderQuality, wantsAntialias } from '../../gameKit/renderQuality';
import { shadowMapSize } from '../../gameKit/softwareDrawing';
import { disposeDrawn } from '../../gameKit/releaseDrawing';
import { pageRenderers } from '../../gameKit/pageRenderers';

/** Layer of the paintball targets, drawn in a pass of their own. */
const TARGET_LAYER = 1;

const look = {
  cannon: {
    sky: 0x304d2d, sun: 0xfff2d0, sunAt: [-4, 6, 5], point: 0xd7f2ff,
    tint: 0x302c25, thickness: 0.075,
    projectile: { radius: 0.12, color: 0x1c1d1f, metalness: 0.85, roughness: 0.35 },
    flash: { radius: 0.34, color: 0xffc46a },
  },
  paintball: {
    sky: 0x30251f, sun: 0xffe1be, sunAt: [0, 6, 5], point: 0xff9e4d,
    tint: 0x343a40, thickness: 0.065,
    projectile: { radius: 0.11, color: 0xff7834, metalness: 0.05, roughness: 0.45 },
    flash: { radius: 0.18, color: 0x8ee9ff },
  },
} as const;

const unitSphere = new SphereGeometry(1, 14, 10);

function standard(color: number, metalness = 0.2, roughness = 0.6): MeshStandardMaterial {
  return new MeshStandardMaterial({ color, metalness, roughness });
}

function part(geometry: ConstructorParameters<typeof Mesh>[0], material: Material, at: [number, number, number]): Mesh {
  const mesh = new Mesh(geometry, material);
  mesh.position.set(...at);
  mesh.castShadow = true;
  return mesh;
}

function buildCannon(): Group {
  const gun = new Group();
  const iron = standard(0x26282b, 0.8, 0.4);
  const brass = standard(0xb8903c, 0.9, 0.3);
  const barrel = part(new CylinderGeometry(0.16, 0.24, 2.6, 28), iron, [0, 0.5, 2.32]);
  barrel.rotation.x = -Math.PI / 2 + 0.06;
  gun.add(barrel);
  gun.add(part(new CylinderGeometry(0.62, 0.7, 0.22, 32), standard(0x3a2a1c, 0.1, 0.8), [0, 0.02, 2.7]));
  const axle = part(new CylinderGeometry(0.07, 0.07, 0.9, 16), brass, [0, 0.32, 2.6]);
  axle.rotation.z = Math.PI / 2;
  gun.add(axle);
  for (const side of [-1, 1]) {
    const hub = part(new CylinderGeometry(0.16, 0.16, 0.08, 20), brass, [side * 0.46, 0.32, 2.6]);
    hub.rotation.z = Math.PI / 2;
    gun.add(hub);
  }
  return gun;
}

function buildMarker(): Group {
  const gun = new Group();
  const grey = standard(0xc9ced4, 0.6, 0.35);
  const orange = standard(0xff7834, 0.1, 0.5);
  const barrel = part(new CylinderGeometry(0.06, 0.07, 2.2, 20), grey, [0, 0.68, 2.15]);
  barrel.rotation.x = -Math.PI / 2 + 0.03;
  gun.add(barrel);
  gun.add(part(new TorusGeometry(0.075, 0.025, 10, 24), orange, [0, 0.72, 1.07]));
  gun.add(part(new BoxGeometry(0.3, 0.3, 0.8), grey, [0, 0.6, 3.2]));
  const grip = part(new BoxGeometry(0.14, 0.42, 0.18), standard(0x111214, 0.2, 0.7), [0, 0.3, 3.35]);
  grip.rotation.x = 0.25;
  gun.add(grip);
  for (const side of [-1, 1]) gun.add(part(new BoxGeometry(0.04, 0.18, 0.5), orange, [side * 0.17, 0.62, 3.2]));
  return gun;
}

interface TargetMeshes {
  group: Group;
  hinge: Group;
}

function buildTarget(scene: ShootingScene, id: number): TargetMeshes {
  const layout = rangeLayouts[scene];
  const picture = targetPictureOf(scene, id);
  const height = layout.targetHeight;
  const width = height * picture.ratio;
  const group = new Group();
  group.position.set(conveyorX(id, 0, 0), layout.baseHeight, TARGET_DEPTH);
  const hinge = new Group();
  hinge.position.y = layout.hingeLift;
  hinge.scale.x = -1;
  group.add(hinge);
  const plane = new PlaneGeometry(width, height);
  const map = cutoutTexture(picture);
  const face = new Mesh(plane, new MeshStandardMaterial({ map, alphaTest: 0.24, side: DoubleSide, roughness: 0.75 }));
  face.position.y = height / 2;
  face.castShadow = true;
  hinge.add(face);
  const edge = new MeshStandardMaterial({ map, color: look[scene].tint, alphaTest: 0.28, side: DoubleSide, roughness: 0.9 });
  const thickness = look[scene].thickness;
  for (let i = 0; i < 6; i += 1) {
    const slice = new Mesh(plane, edge);
    slice.position.set(0, height / 2, -((i + 1) / 6) * thickness);
    hinge.add(slice);
  }
  if (scene === 'cannon') {
    const shadow = new Mesh(new CircleGeometry(0.5, 24), new MeshBasicMaterial({ color: 0x1a140c, transparent: true, opacity: 0.48, depthWrite: false }));
    shadow.rotation.x = -Math.PI / 2;
    shadow.scale.set(width * 1.1, 0.35, 1);
    shadow.position.y = 0.005;
    group.add(shadow);
  } else {
    const metal = standard(0x2b2e33, 0.8, 0.4);
    const rodLength = Math.min(0.42, 0.58 * width);
    const rod = new Mesh(new CylinderGeometry(0.035, 0.035, rodLength, 12), metal);
    rod.rotation.z = Math.PI / 2;
    group.add(rod);
    for (const side of [-1, 1]) group.add(part(new BoxGeometry(0.06, 0.1, 0.09), metal, [side * rodLength * 0.42, 0, 0]));
    const shadow = new Mesh(new CircleGeometry(0.5, 24), new MeshBasicMaterial({ color: 0x11120f, transparent: true, opacity: 0.18, depthWrite: false }));
    shadow.scale.set(width, 0.2, 1);
    shadow.position.set(0, -0.12, -0.08);
    group.add(shadow);
    group.traverse((o) => o.layers.set(TARGET_LAYER));
  }
  return { group, hinge };
}

function disposeTree(root: Object3D): void {
  root.traverse((object) => {
    if (!(object instanceof Mesh)) return;
    if (object.geometry !== unitSphere) object.geometry.dispose();
    const materials: Material[] = Array.isArray(object.material) ? object.material : [object.material];
    for (const material of materials) material.dispose();
  });
}

/** Builds a three.js range inside `host`; throws when WebGL cannot be had. */
export function createThreeRange(host: HTMLElement, scene: ShootingScene): RangeView {
  const renderer = pageRenderers.borrow({ antialias: wantsAntialias(`range-${scene}`), alpha: true });
  renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
  renderer.shadowMap.enabled = true;
  renderer.shadowMap.type = PCFShadowMap;
  const quality = new RenderQuality(renderer, `range-${scene}`);
  host.replaceChildren(renderer.domElement);

  const style = look[scene];
  const world = new Scene();
  const background = backdropTexture(scene);
  world.background = background;
  const camera = new PerspectiveCamera(rangeCamera.fov, 16 / 9, rangeCamera.near, rangeCamera.far);
  camera.position.set(rangeCamera.position.x, rangeCamera.position.y, rangeCamera.position.z);
  camera.lookAt(rangeCamera.lookAt.x, rangeCamera.lookAt.y, rangeCamera.lookAt.z);

  const sky = new HemisphereLight(0xffffff, style.sky, 1.45);
  const sun = new DirectionalLight(style.sun, 2.2);
  sun.position.set(style.sunAt[0], style.sunAt[1], style.sunAt[2]);
  sun.castShadow = true;
  sun.shadow.mapSize.setScalar(shadowMapSize(2048));
  Object.assign(sun.shadow.camera, { left: -14, right: 14, top: 8, bottom: -6, near: 0.5, far: 30 });
  const point = new PointLight(style.point, 1.15, 12);
  point.position.set(3, 2.5, -2.5);
  for (const light of [sky, sun, point]) {
    light.layers.enable(TARGET_LAYER);
    world.add(light);
  }
  const floor = new Mesh(new PlaneGeometry(40, 6), new ShadowMaterial({ opacity: 0.22 }));
  floor.rotation.x = -Math.PI / 2;
  floor.position.set(0, rangeLayouts[scene].baseHeight - 0.01, TARGET_DEPTH + 1);
  floor.receiveShadow = true;
  world.add(floor);
  world.add(scene === 'cannon' ? buildCannon() : buildMarker());

  const targets = Array.from({ length: TARGET_COUNT }, (_, id) => buildTarget(scene, id));
  for (const target of targets) world.add(target.group);

  const resize = () => {
    const width = Math.max(1, host.clientWidth);
    const height = Math.max(1, host.clientHeight);
    renderer.setSize(width, height);
    camera.aspect = width / height;
    camera.updateProjectionMatrix();
  };
  resize();

  const remove = (object: Object3D) => {
    world.remove(object);
    disposeTree(object);
  };

  const view: RangeView = {
    placeTarget(id, x, angle) {
      const target = targets[id];
      target.group.position.x = x;
      target.hinge.rotation.x = angle;
    },
    addProjectile(at: Vec3): ProjectileView {
      const { radius, color, metalness, roughness } = style.projectile;
      const ball = new Mesh(unitSphere, standard(color, metalness, roughness));
      ball.castShadow = true;
      ball.position.set(at.x, at.y, at.z);
      ball.scale.setScalar(radius);
      world.add(ball);
      return {
        place(position, scale, spin) {
          ball.position.set(position.x, position.y, position.z);
          ball.scale.setScalar(radius * scale);
          ball.rotation.x = spin;
        },
        remove: () => remove(ball),
      };
    },
    addMuzzleFlash(at: Vec3): RemovableView {
      const flash = new Mesh(unitSphere, new MeshBasicMaterial({
        color: style.flash.color, transparent: true, opacity: 0.85, blending: AdditiveBlending, depthWrite: false,
      }));
      flash.position.set(at.x, at.y, at.z);
      flash.scale.setScalar(style.flash.radius);
      world.add(flash);
      return { remove: () => remove(flash) };
    },
    addImpact(plan: ImpactPlan, at: Vec3): ImpactView {
      const group = new Group();
      group.position.set(at.x, at.y, at.z);
      const meshes = plan.particles.map((particle) => {
        const material = new MeshBasicMaterial({
          color: particle.color, transparent: true, depthWrite: false,
          blending: particle.additive ? AdditiveBlending : NormalBlending,
        });
        const mesh = particle.kind === 'ring'
          ? new Mesh(new TorusGeometry(particle.radius, 0.018, 8, 32), material)
          : new Mesh(unitSphere, material);
        group.add(mesh);
        return { mesh, material, base: particle.kind === 'ring' ? 1 : particle.radius };
      });
      world.add(group);
      return {
        update(states: readonly ParticleState[]) {
          states.forEach((state, i) => {
            const { mesh, material, base } = meshes[i];
            mesh.position.set(state.position.x, state.position.y, state.position.z);
            mesh.scale.setScalar(base * state.scale);
            material.opacity = state.opacity;
          });
        },
        remove: () => remove(group),
      };
    },
    render() {
      quality.drawnAt(performance.now());
      camera.layers.set(0);
      renderer.autoClear = true;
      renderer.render(world, camera);
      if (scene !== 'paintball') return;
      // The targets show only through the hall's opening.
      const width = renderer.domElement.clientWidth || host.clientWidth;
      const height = renderer.domElement.clientHeight || host.clientHeight;
      renderer.autoClear = false;
      world.background = null;
      camera.layers.set(TARGET_LAYER);
      renderer.setScissor(paintballBand.left * width, 0, paintballBand.width * width, height);
      renderer.setScissorTest(true);
      renderer.render(world, camera);
      renderer.setScissorTest(false);
      world.background = background;
      camera.layers.set(0);
    },
    resize,
    dispose() {
      disposeDrawn(world);
      // shared by every projectile and flash, it is in the world only while one flies
      unitSphere.dispose();
      pageRenderers.giveBack(renderer);
    },
  };
  return view;
}
