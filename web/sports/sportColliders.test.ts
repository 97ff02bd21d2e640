import { Body, Sphere, Vec3, type World } from 'cannon-es';
import { GROUP_RIM, GROUP_SCENERY, addSportColliders, createSportWorld, soccerBallMaterial } from './sportColliders';
import { hoopRim } from './shotModel';

function worldOf(sport: 'basketball' | 'soccer'): World {
  const world = createSportWorld();
  addSportColliders(world, sport);
  return world;
}

function ball(world: World, at: Vec3, options: { mask?: number; soccer?: boolean; velocity?: Vec3 } = {}): Body {
  const body = new Body({
    mass: options.soccer ? 0.43 : 0.62,
    shape: new Sphere(options.soccer ? 0.21 : 0.238),
    position: at,
    velocity: options.velocity ?? new Vec3(),
    collisionFilterMask: options.mask ?? -1,
    material: options.soccer ? soccerBallMaterial() : undefined,
  });
  world.addBody(body);
  return body;
}

function restitutionsUntil(world: World, body: Body, seconds: number): number[] {
  const seen: number[] = [];
  for (let t = 0; t < seconds; t += 1 / 60) {
    world.step(1 / 60);
    for (const c of world.contacts) if (c.bi === body || c.bj === body) seen.push(c.restitution);
  }
  return seen;
}

describe('sport colliders', () => {
  it.each([
    ['basketball', 1 + 1 + 2 + 1 + 24],
    ['soccer', 1 + 1 + 2 + 2 + 1],
  ] as const)('%s has its collider set', (sport, count) => {
    expect(worldOf(sport).bodies).toHaveLength(count);
  });

  it('puts the 24 rim spheres in group 2 on the ring, all else in group 1', () => {
    const world = worldOf('basketball');
    const rim = world.bodies.filter((b) => b.collisionFilterGroup === GROUP_RIM);
    expect(rim).toHaveLength(24);
    expect(rim[0].position.x).toBeCloseTo(hoopRim.radius, 9);
    for (const b of rim) {
      expect(Math.hypot(b.position.x, b.position.z - hoopRim.z)).toBeCloseTo(hoopRim.radius, 9);
      expect(b.material?.restitution).toBe(0.78);
    }
    expect(world.bodies.filter((b) => b.collisionFilterGroup !== GROUP_RIM).every((b) => b.collisionFilterGroup === GROUP_SCENERY)).toBe(true);
  });

  it.each([
    [1, false],
    [-1, true],
  ])('a ball with mask %i dropped onto the rim edge is stopped: %s', (mask, stopped) => {
    const world = worldOf('basketball');
    const body = ball(world, new Vec3(hoopRim.radius, hoopRim.y + 0.6, hoopRim.z), { mask });
    const touched = restitutionsUntil(world, body, 0.5);
    expect(touched.length > 0).toBe(stopped);
  });

  it('bounces a basketball off the backboard with the default 0.68', () => {
    const world = worldOf('basketball');
    const body = ball(world, new Vec3(0, 4.48, -16.2), { mask: 1, velocity: new Vec3(0, 0, -6) });
    const seen = restitutionsUntil(world, body, 0.3);
    expect(seen[0]).toBeCloseTo(0.68, 9);
  });

  it('bounces a football off the grass with 0.2304', () => {
    const world = worldOf('soccer');
    const body = ball(world, new Vec3(0, 1, 0), { soccer: true });
    const seen = restitutionsUntil(world, body, 1);
    expect(seen[0]).toBeCloseTo(0.2304, 9);
  });

  it('bounces a football off a post with 0.2016', () => {
    const world = worldOf('soccer');
    const body = ball(world, new Vec3(3.64, 1.2, -5.8), { soccer: true, velocity: new Vec3(0, 0, -8) });
    const seen = restitutionsUntil(world, body, 0.3);
    expect(seen.some((r) => Math.abs(r - 0.2016) < 1e-9)).toBe(true);
  });
});
