// Every collider that can change where a ball goes: floor, walls, backboard and
// rim spheres for basketball; floor, walls, posts and crossbar for football.
import { Body, Box, Material, Plane, Sphere, Vec3 as CVec3, World } from 'cannon-es';
import { goalFrame, hoopRim, type Vec3 } from './shotModel';
import type { Sport } from './sportsRound';

export const GROUP_SCENERY = 1;
export const GROUP_RIM = 2;
export const RIM_SPHERES = 24;
export const RIM_SPHERE_RADIUS = 0.045;

export const soccerBallMaterial = (): Material => {
  const material = new Material('soccer-ball');
  material.friction = 0.74;
  material.restitution = 0.48;
  return material;
};

function restitutionOnly(restitution: number): Material {
  const material = new Material();
  material.restitution = restitution;
  return material;
}

export function createSportWorld(): World {
  const world = new World({ gravity: new CVec3(0, -9.82, 0), allowSleep: true });
  world.defaultContactMaterial.friction = 0.52;
  world.defaultContactMaterial.restitution = 0.68;
  return world;
}

export function addStaticBox(world: World, centre: Vec3, size: Vec3, restitution: number): Body {
  const body = new Body({
    mass: 0,
    material: restitutionOnly(restitution),
    shape: new Box(new CVec3(size.x / 2, size.y / 2, size.z / 2)),
    position: new CVec3(centre.x, centre.y, centre.z),
    collisionFilterGroup: GROUP_SCENERY,
  });
  world.addBody(body);
  return body;
}

export function addStaticSphere(world: World, centre: Vec3, radius: number, restitution: number, group: number): Body {
  const body = new Body({
    mass: 0,
    material: restitutionOnly(restitution),
    shape: new Sphere(radius),
    position: new CVec3(centre.x, centre.y, centre.z),
    collisionFilterGroup: group,
  });
  world.addBody(body);
  return body;
}

const v = (x: number, y: number, z: number): Vec3 => ({ x, y, z });

export function addSportColliders(world: World, sport: Sport): void {
  const ground = new Body({ mass: 0, shape: new Plane(), collisionFilterGroup: GROUP_SCENERY });
  ground.quaternion.setFromEuler(-Math.PI / 2, 0, 0);
  if (sport === 'soccer') {
    const grass = new Material('grass');
    grass.friction = 0.74;
    grass.restitution = 0.48;
    ground.material = grass;
  }
  world.addBody(ground);
  if (sport === 'basketball') {
    addStaticBox(world, v(0, 1.6, -21), v(17, 3.2, 0.18), 0.56);
    for (const x of [-8.25, 8.25]) addStaticBox(world, v(x, 1.35, -7.5), v(0.18, 2.7, 32), 0.58);
    addStaticBox(world, v(0, 4.48, -17.13), v(1.85, 1.02, 0.12), 0.72);
    for (let i = 0; i < RIM_SPHERES; i += 1) {
      const a = (i * Math.PI * 2) / RIM_SPHERES;
      const centre = v(hoopRim.x + Math.cos(a) * hoopRim.radius, hoopRim.y, hoopRim.z + Math.sin(a) * hoopRim.radius);
      addStaticSphere(world, centre, RIM_SPHERE_RADIUS, 0.78, GROUP_RIM);
    }
    return;
  }
  addStaticBox(world, v(0, 1.6, -8.95), v(17, 3.2, 0.18), 0.56);
  for (const x of [-8.25, 8.25]) addStaticBox(world, v(x, 1.35, -2.2), v(0.18, 2.7, 12.4), 0.58);
  const post = goalFrame.postRadius * 2.1;
  for (const x of [-goalFrame.width / 2, goalFrame.width / 2]) {
    addStaticBox(world, v(x, goalFrame.height / 2, goalFrame.frontZ), v(post, goalFrame.height, post), 0.42);
  }
  addStaticBox(world, v(0, goalFrame.height, goalFrame.frontZ), v(goalFrame.width + post, post, post), 0.46);
}

