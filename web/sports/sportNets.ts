// The animated nets as three.js objects over the motion of netMotion.ts.
import {
  BufferAttribute, BufferGeometry, DoubleSide, Group, LineBasicMaterial, LineSegments, Mesh, MeshStandardMaterial,
  RepeatWrapping, type Texture,
} from 'three';
import {
  deformGoalNet, deformHoopNet, goalNetGeometry, goalNetMotion, hoopNetMotion, hoopNetSegments, kickGoalNet, kickHoopNet,
} from './netMotion';
import { hoopRim, type Vec3 } from './shotModel';
import { loadSceneTexture, sceneImages } from './sportTextures';

export interface NetRef {
  group: Group;
  /** Rest positions of the net's vertices, never changed. */
  readonly base: Float32Array;
  shake: number;
  deform: (now: number, shake: number) => void;
  kick: (point: Vec3, strength?: number) => void;
}

export function createHoopNet(): NetRef {
  const base = hoopNetSegments();
  const positions = new BufferAttribute(base.slice(), 3);
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', positions);
  const lines = new LineSegments(geometry, new LineBasicMaterial({ color: 0xf3eee3, transparent: true, opacity: 0.82, depthWrite: false }));
  lines.frustumCulled = false;
  const group = new Group();
  group.name = 'hoop-net';
  group.position.set(hoopRim.x, hoopRim.y - 0.02, hoopRim.z);
  group.add(lines);
  const motion = hoopNetMotion();
  return {
    group,
    base,
    get shake() { return motion.shake; },
    set shake(value: number) { motion.shake = value; },
    deform(now, shake) {
      deformHoopNet(motion, base, positions.array as Float32Array, now, shake);
      positions.needsUpdate = true;
    },
    kick(point, strength = 1.5) {
      kickHoopNet(motion, point, strength);
    },
  };
}

const goalPanelLooks = {
  back: [0xf2f6f3, 0.96],
  roof: [0xdfeeff, 0.92],
  left: [0xc9e6ff, 1],
  right: [0xc9e6ff, 1],
  floor: [0xd6e9ee, 0.82],
} as const;

export function createGoalNet(): NetRef {
  const shape = goalNetGeometry();
  const base = shape.positions;
  const positions = new BufferAttribute(base.slice(), 3);
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', positions);
  geometry.setAttribute('uv', new BufferAttribute(shape.uvs, 2));
  geometry.setIndex(shape.indices);
  const texture: Texture = loadSceneTexture(sceneImages.net, (t) => {
    t.wrapS = RepeatWrapping;
    t.wrapT = RepeatWrapping;
    t.repeat.set(2.47, 4.16);
  });
  const materials = shape.panels.map((panel, i) => {
    geometry.addGroup(panel.start, panel.count, i);
    const [color, opacity] = goalPanelLooks[panel.name];
    return new MeshStandardMaterial({
      color, opacity, map: texture, alphaTest: 0.08, side: DoubleSide, transparent: true, depthWrite: false, toneMapped: false,
    });
  });
  geometry.computeVertexNormals();
  const mesh = new Mesh(geometry, materials);
  mesh.renderOrder = 2;
  mesh.frustumCulled = false;
  const group = new Group();
  group.name = 'goal-net';
  group.add(mesh);
  const motion = goalNetMotion(base.length / 3);
  return {
    group,
    base,
    get shake() { return motion.shake; },
    set shake(value: number) { motion.shake = value; },
    deform(now) {
      deformGoalNet(motion, base, positions.array as Float32Array, now);
      positions.needsUpdate = true;
    },
    kick(point, strength = 1.7) {
      kickGoalNet(motion, point, strength);
    },
  };
}
