// What a landing shot leaves behind: a ring, sparks, smoke or paint, and gold
// sparkles for a perfect shot; and how each particle moves and fades.
import { clamp, type Vec3 } from './rangeModel';
import type { ShootingScene } from './shootingVariant';

export type ParticleKind = 'ring' | 'spark' | 'smoke' | 'paint' | 'sparkle';

export interface ParticleSetup {
  kind: ParticleKind;
  radius: number;
  color: string;
  additive: boolean;
  /** Where the particle starts, relative to the landing point. */
  offset: Vec3;
  velocity: Vec3;
  /** How much its size grows by the end (1 + t × growth). */
  growth: number;
}

export interface ImpactPlan {
  /** `hit` when the shot went for a target, else `wide`. */
  style: 'hit' | 'wide';
  duration: number;
  particles: ParticleSetup[];
}

export interface ParticleState {
  position: Vec3;
  scale: number;
  opacity: number;
}

export const paintColors = ['#ff4fa3', '#3fd8ff', '#ffd23f', '#7cff6b', '#b46bff'] as const;

const impactColors: Readonly<Record<ShootingScene, { hit: string; wide: string }>> = {
  cannon: { hit: '#ffc66d', wide: '#bca783' },
  paintball: { hit: '#6fdcff', wide: '#ff9d68' },
};

const ORIGIN: Vec3 = { x: 0, y: 0, z: 0 };

function particle(kind: ParticleKind, radius: number, color: string, velocity: Vec3, extra: Partial<ParticleSetup> = {}): ParticleSetup {
  return { kind, radius, color, additive: false, offset: ORIGIN, velocity, growth: 0, ...extra };
}

/** Evenly round a circle in the picture plane, at the given speed and lift. */
function radial(i: number, count: number, speed: number, lift: number, drift = 0): Vec3 {
  const angle = (i / count) * Math.PI * 2;
  return { x: Math.cos(angle) * speed, y: Math.sin(angle) * speed + lift, z: drift };
}

export function planImpact(
  scene: ShootingScene, hit: boolean, perfect: boolean, random: () => number = Math.random,
): ImpactPlan {
  const color = impactColors[scene][hit ? 'hit' : 'wide'];
  const particles: ParticleSetup[] = [
    particle('ring', hit ? 0.16 : 0.1, color, ORIGIN, { additive: true }),
  ];
  const sparks = hit ? 10 : 6;
  for (let i = 0; i < sparks; i += 1) {
    const speed = (hit ? 0.28 : 0.18) * (0.75 + 0.45 * random());
    const drift = (random() * 2 - 1) * 0.06;
    particles.push(particle('spark', hit ? 0.018 : 0.024, color, radial(i, sparks, speed, 0.08, drift), { additive: true }));
  }
  if (hit && scene === 'cannon') {
    for (let i = 0; i < 16; i += 1) {
      // Over the half circle towards the viewer, along the ground, rising.
      const angle = (i / 15) * Math.PI;
      const speed = 0.14 + 0.1 * random();
      const lift = 0.05 + 0.08 * random();
      particles.push(particle('smoke', 0.05 + 0.05 * random(), i % 3 === 2 ? '#c2ad8c' : '#9a8468',
        { x: Math.cos(angle) * speed, y: lift, z: Math.sin(angle) * speed },
        { offset: { x: 0, y: -0.32, z: 0 }, growth: 2.4 }));
    }
  }
  if (hit && scene === 'paintball') {
    const paint = paintColors[Math.min(paintColors.length - 1, Math.floor(random() * paintColors.length))];
    for (let i = 0; i < 12; i += 1) {
      particles.push(particle('paint', 0.03 + 0.03 * random(), paint, radial(i, 12, 0.22, 0), { growth: 0.8 }));
    }
  }
  if (perfect) {
    for (let i = 0; i < 14; i += 1) {
      particles.push(particle('sparkle', 0.022, '#ffe27a', radial(i, 14, 0.42, 0.1), { additive: true }));
    }
  }
  const duration = !hit ? 420 : scene === 'cannon' ? 950 : 620;
  return { style: hit ? 'hit' : 'wide', duration, particles };
}

/** How far through its life an impact is, 0..1. */
export function impactProgress(now: number, created: number, duration: number): number {
  return clamp((now - created) / duration, 0, 1);
}

/** A particle's place (relative to the landing point), size and opacity at progress t. */
export function particleState(setup: ParticleSetup, t: number): ParticleState {
  const fade = (1 - t) * 0.9;
  if (setup.kind === 'ring') return { position: setup.offset, scale: 1 + 2.4 * t, opacity: fade };
  const drop = (setup.kind === 'smoke' || setup.kind === 'paint' ? 0.04 : 0.2) * t * t;
  return {
    position: {
      x: setup.offset.x + setup.velocity.x * 3 * t,
      y: setup.offset.y + setup.velocity.y * 3 * t - drop,
      z: setup.offset.z + setup.velocity.z * 3 * t,
    },
    scale: 1 + t * setup.growth,
    opacity: setup.kind === 'smoke' ? fade * 0.55 : fade,
  };
}
