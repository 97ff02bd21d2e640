// One ball per shot event: a scripted basketball through the ring for a make,
// a free flight past the rim for a miss, or a football kicked at its aim point
// and held by the goal net once it gets there.
import {
  AdditiveBlending, BufferAttribute, BufferGeometry, DoubleSide, Euler, Group, Mesh, MeshBasicMaterial, PointLight,
  Points, PointsMaterial, Quaternion, RingGeometry, type Material, type Object3D, type Scene,
} from 'three';
import { Body, Sphere, Vec3 as CVec3, type World } from 'cannon-es';
import {
  BASKETBALL_RADIUS, SOCCER_BALL_RADIUS, SOCCER_FLIGHT_SECONDS, basketPathAt, basketballShotPlan, basketballStart, clamp,
  goalFrame, hoopRim, isSoccerCenterShot, launchVelocity, lerp, netBounceVelocity, penaltySpotZ, soccerAimX, soccerAimY,
  soccerAimZ, soccerSpinY, type BasketFinish, type Vec3,
} from './shotModel';
import { GROUP_SCENERY, soccerBallMaterial } from './sportColliders';
import type { NetRef } from './sportNets';
import { sportBall } from './sportScene';
import type { ShotEvent, Sport } from './sportsRound';

export interface LiveShot {
  group: Group;
  body: Body;
  created: number;
  sport: Sport;
  update: (now: number) => void;
  restedAt?: number;
  /** Takes out what the shot added besides its ball (a running burst) and frees what only it used. */
  dispose: () => void;
}

export const FALLBACK_CORRECT_WINDOW = 150;
export const FALLBACK_PERFECT_WINDOW = 80;
export const FALLBACK_INTERVAL_MS = 600;
export const SPIN_BOOST_IMPACT = 4.2;
export const BURST_MS = 760;
export const soccerLaunch: Vec3 = { x: 0, y: 0.31, z: penaltySpotZ };
const CAPTURE_Z = goalFrame.backZ + 0.14;
const CAPTURE_HALF_WIDTH = goalFrame.width / 2 - 0.13;
const CAPTURE_TOP = goalFrame.height - 0.1;
const NET_BACK_Z = goalFrame.backZ - 0.18 + SOCCER_BALL_RADIUS / 2;
const NET_FRONT_Z = goalFrame.frontZ - 0.58 * SOCCER_BALL_RADIUS;
const GROUND_STILL_MS = 420;

export interface ScoreBurst {
  group: Group;
  update: (progress: number) => void;
}

/** Frees the geometries and materials under `root`; only for objects that share none of them. */
export function disposeOwned(root: Object3D): void {
  root.traverse((part) => {
    if (!(part instanceof Mesh || part instanceof Points)) return;
    part.geometry.dispose();
    const materials: Material[] = Array.isArray(part.material) ? part.material : [part.material];
    for (const material of materials) material.dispose();
  });
}

export function createScoreBurst(finish: BasketFinish): ScoreBurst {
  const colour = finish === 'swish' ? 0xffe48a : 0xffbe5b;
  const group = new Group();
  group.position.set(hoopRim.x, 4.02, hoopRim.z + 0.36);
  const ringMaterial = (opacity: number) => new MeshBasicMaterial({
    color: colour, transparent: true, opacity, blending: AdditiveBlending, side: DoubleSide, depthTest: false, depthWrite: false,
  });
  const outer = new Mesh(new RingGeometry(0.32, 0.355, 48), ringMaterial(0.9));
  const inner = new Mesh(new RingGeometry(0.18, 0.202, 40), ringMaterial(0.62));
  const count = 22;
  const offsets = new Float32Array(count * 3);
  for (let k = 0; k < count; k += 1) {
    const a = (2 * Math.PI * k) / count + 0.11 * (k % 4);
    const d = 0.65 + 0.1 * (k % 6);
    offsets.set([Math.cos(a) * d, 0.72 * Math.sin(a) * d + 0.24, ((k % 5) - 2) * 0.07], k * 3);
  }
  const sparkPositions = new BufferAttribute(new Float32Array(count * 3), 3);
  const sparkGeometry = new BufferGeometry();
  sparkGeometry.setAttribute('position', sparkPositions);
  const sparkMaterial = new PointsMaterial({
    color: colour, size: 0.075, transparent: true, blending: AdditiveBlending, depthTest: false, depthWrite: false,
  });
  const sparks = new Points(sparkGeometry, sparkMaterial);
  const light = new PointLight(colour, 0, 2.8);
  for (const part of [outer, inner, sparks]) part.renderOrder = 10;
  group.add(outer, inner, sparks, light);
  const update = (p: number) => {
    const e = 1 - (1 - p) * (1 - p);
    outer.scale.setScalar(0.7 + 1.25 * e);
    (outer.material as MeshBasicMaterial).opacity = 0.9 * (1 - p) * (1 - p);
    inner.scale.setScalar(0.55 + 0.85 * e);
    (inner.material as MeshBasicMaterial).opacity = 0.62 * (1 - p);
    const positions = sparkPositions.array as Float32Array;
    for (let i = 0; i < offsets.length; i += 3) {
      positions[i] = offsets[i] * e;
      positions[i + 1] = offsets[i + 1] * e - 0.42 * e * e;
      positions[i + 2] = offsets[i + 2] * e;
    }
    sparkPositions.needsUpdate = true;
    sparkMaterial.opacity = 0.95 * (1 - p) * (1 - p);
    light.intensity = 1.6 * Math.sin(Math.PI * Math.min(1, 2.2 * p));
  };
  update(0);
  return { group, update };
}

function ballBody(sport: Sport, at: Vec3): Body {
  const soccer = sport === 'soccer';
  const body = new Body({
    mass: soccer ? 0.43 : 0.62,
    shape: new Sphere(soccer ? SOCCER_BALL_RADIUS : BASKETBALL_RADIUS),
    position: new CVec3(at.x, at.y, at.z),
    linearDamping: 0.035,
    angularDamping: 0.03,
    material: soccer ? soccerBallMaterial() : undefined,
  });
  if (soccer) body.angularVelocity.set(6.4, 0, 3.2);
  else body.angularVelocity.set(4.6, 0, -2.1);
  return body;
}

export function launchShot(
  scene: Scene,
  world: World,
  sport: Sport,
  event: ShotEvent,
  netRefs: { basketball?: NetRef; soccer?: NetRef },
  onBasketballScore: (() => void) | undefined,
  onSoccerCenterScore: (() => void) | undefined,
  launchTime: number,
): LiveShot {
  const group = sportBall(sport);
  const launch = sport === 'basketball' ? basketballStart : soccerLaunch;
  const body = ballBody(sport, launch);
  group.position.set(launch.x, launch.y, launch.z);
  let update: (now: number) => void;
  let removeBurst: () => void = () => undefined;

  if (sport === 'basketball') {
    const plan = basketballShotPlan(event.error, event.correctWindow ?? FALLBACK_CORRECT_WINDOW);
    if (plan.outcome === 'score') {
      body.type = Body.KINEMATIC;
      body.mass = 0;
      body.updateMassProperties();
      body.collisionFilterMask = 0;
      let released = false;
      let burst: ScoreBurst | null = null;
      let burstStart = 0;
      const euler = new Euler();
      const turn = new Quaternion();
      removeBurst = () => {
        if (burst) {
          scene.remove(burst.group);
          disposeOwned(burst.group);
        }
        burst = null;
      };
      update = (now) => {
        if (burst) {
          const p = clamp((now - burstStart) / BURST_MS, 0, 1);
          burst.update(p);
          if (p >= 1) removeBurst();
        }
        if (released) return;
        const t = (now - launchTime) / 1000;
        const { position, scored } = basketPathAt(launch, plan, t);
        body.position.set(position.x, position.y, position.z);
        body.previousPosition.set(position.x, position.y, position.z);
        turn.setFromEuler(euler.set(4.7 * t, 0.72 * t * plan.timingRatio, -2.15 * t));
        body.quaternion.set(turn.x, turn.y, turn.z, turn.w);
        body.aabbNeedsUpdate = true;
        if (!scored) return;
        released = true;
        body.type = Body.DYNAMIC;
        body.mass = 0.62;
        body.updateMassProperties();
        body.collisionFilterMask = GROUP_SCENERY;
        body.velocity.set(0.22 * plan.timingRatio, -3.35, -0.08);
        body.wakeUp();
        netRefs.basketball?.kick(position, plan.finish === 'swish' ? 1.62 : 1.92);
        burst = createScoreBurst(plan.finish!);
        burstStart = now;
        scene.add(burst.group);
        if (event.kind === 'perfect') onBasketballScore?.();
      };
    } else {
      const v = launchVelocity(launch, plan.target, plan.seconds);
      body.velocity.set(v.x, v.y, v.z);
      update = () => undefined;
    }
  } else {
    const x = soccerAimX({
      error: event.error,
      perfectWindow: event.correctWindow ?? FALLBACK_CORRECT_WINDOW,
      intervalMs: event.intervalMs ?? FALLBACK_INTERVAL_MS,
      goalWidth: goalFrame.width,
    });
    const v = launchVelocity(launch, { x, y: soccerAimY, z: soccerAimZ }, SOCCER_FLIGHT_SECONDS);
    body.velocity.set(v.x, v.y, v.z);
    body.angularVelocity.y = soccerSpinY(event.error);
    let previousZ = body.position.z;
    let captured = false;
    let stillSince: number | null = null;
    const r = SOCCER_BALL_RADIUS;
    update = (now) => {
      const p = body.position;
      const vel = body.velocity;
      if (!captured && previousZ > CAPTURE_Z && p.z <= CAPTURE_Z
        && Math.abs(p.x) < CAPTURE_HALF_WIDTH && p.y > 0.16 && p.y < CAPTURE_TOP) {
        captured = true;
        netRefs.soccer?.kick({ x: p.x, y: p.y, z: p.z }, event.kind === 'perfect' ? 2.05 : 1.45);
        vel.set(0.3 * vel.x, Math.min(0.25 * vel.y, -0.35), 0.16 * vel.z);
        body.linearDamping = 0.3;
        body.angularDamping = 0.09;
        body.wakeUp();
        if (event.kind === 'perfect' && isSoccerCenterShot(event.error, event.perfectWindow ?? FALLBACK_PERFECT_WINDOW)) {
          onSoccerCenterScore?.();
        }
      }
      if (captured) {
        if (p.z < NET_BACK_Z) {
          p.z = NET_BACK_Z;
          if (vel.z < 0) {
            const bounce = netBounceVelocity(vel);
            vel.set(bounce.x, Math.min(vel.y, 0.2 * vel.y), bounce.z);
          }
        }
        if (p.z > NET_FRONT_Z) {
          p.z = NET_FRONT_Z;
          if (vel.z > 0) vel.z = -0.2 * vel.z;
        }
        const n = clamp((goalFrame.frontZ - p.z) / goalFrame.depth, 0, 1);
        const limit = lerp(goalFrame.width / 2, goalFrame.rearWidth / 2, n) - 0.62 * r;
        if (Math.abs(p.x) > limit) {
          const s = Math.sign(p.x);
          p.x = s * limit;
          vel.x = -s * 0.22 * Math.abs(vel.x);
        }
        if (p.y <= r + 0.045) {
          body.linearDamping = 0.24;
          body.angularDamping = 0.18;
          vel.y = Math.min(vel.y, 0.78);
          vel.x *= 0.988;
          vel.z *= 0.986;
          if (Math.hypot(vel.x, vel.z) < 0.12 && Math.abs(vel.y) < 0.16) {
            stillSince ??= now;
            if (now - stillSince > GROUND_STILL_MS) body.sleep();
          } else {
            stillSince = null;
          }
        } else {
          body.linearDamping = 0.13;
          stillSince = null;
        }
      }
      previousZ = p.z;
    };
  }

  const shared = update;
  const radius = sport === 'soccer' ? SOCCER_BALL_RADIUS : BASKETBALL_RADIUS;
  const fullUpdate = (now: number) => {
    shared(now);
    if (body.position.y <= radius + 0.025 && body.velocity.length() < 0.12) body.sleep();
  };
  const onCollide = (e: { contact: { getImpactVelocityAlongNormal: () => number } }) => {
    if (Math.abs(e.contact.getImpactVelocityAlongNormal()) > SPIN_BOOST_IMPACT) body.angularVelocity.scale(1.15, body.angularVelocity);
  };
  body.addEventListener('collide', onCollide);
  world.addBody(body);
  scene.add(group);
  // the ball's model and placeholder are shared by every ball; its ground shadow is its own
  const dispose = () => {
    // the physics library keeps its last collision event, body and all, for good:
    // a listener left on the body would keep this round's whole stage alive
    body.removeEventListener('collide', onCollide);
    removeBurst();
    const shadow = group.userData.shadowMesh as Object3D | undefined;
    if (shadow) disposeOwned(shadow);
  };
  return { group, body, created: launchTime, sport, update: fullUpdate, dispose };
}
