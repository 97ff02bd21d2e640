// The shooting range's geometry and timing, free of any renderer: where the
// conveyor carries each target, where a shot is aimed and lands, how a felled
// target tips over and how a shot flies.
import type { HitGrade } from '../../engine';
import { shotFlightMs, type ShootingScene } from './shootingVariant';

export const TARGET_SPACING = 2.05;
export const TARGET_COUNT = 12;
export const CONVEYOR_LENGTH = TARGET_SPACING * TARGET_COUNT;
export const CONVEYOR_HALF = CONVEYOR_LENGTH / 2;
export const TARGET_DEPTH = -7.18;
/** Depth at which a wide shot lands, just in front of the target line. */
export const WIDE_DEPTH = -7.08;

export interface Vec3 {
  x: number;
  y: number;
  z: number;
}

export interface RangeLayout {
  targetHeight: number;
  /** Height of a target's base above the floor. */
  baseHeight: number;
  /** How far above its base a target's hinge sits. */
  hingeLift: number;
  /** Height of the crosshair point on the centre line. */
  aimHeight: number;
  muzzle: Vec3;
}

export const rangeLayouts: Readonly<Record<ShootingScene, RangeLayout>> = {
  cannon: {
    targetHeight: 0.72,
    baseHeight: 1.31 - (0.093 + 0.05),
    hingeLift: 0.093,
    aimHeight: 1.31 - (0.093 + 0.05) + 0.396 + 0.093,
    muzzle: { x: 0, y: 0.58, z: 1.05 },
  },
  paintball: {
    targetHeight: 0.68,
    baseHeight: 0.84,
    hingeLift: 0,
    aimHeight: 0.84 + 0.68 * 0.55,
    muzzle: { x: 0, y: 0.72, z: 1.05 },
  },
};

export const rangeCamera = {
  fov: 46,
  near: 0.1,
  far: 100,
  position: { x: 0, y: 1.72, z: 4.55 },
  lookAt: { x: 0, y: 1.12, z: -4.9 },
} as const;

/**
 * The middle band of the indoor range picture through which its targets show,
 * as fractions of the view's width.
 */
export const paintballBand = { left: 626 / 3420, width: (2784 - 626) / 3420 } as const;

export const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** The non-negative remainder. */
export function wrap(value: number, length: number): number {
  return ((value % length) + length) % length;
}

/** A shot's flight time in beats at the present tempo. */
export function flightBeats(scene: ShootingScene, intervalMs: number): number {
  return intervalMs > 0 ? shotFlightMs[scene] / intervalMs : 0;
}

/** Where target `id` stands at beat position `progress`, with the conveyor set back by `f` beats. */
export function conveyorX(id: number, progress: number, f: number): number {
  return wrap((id + progress - f) * TARGET_SPACING + CONVEYOR_HALF, CONVEYOR_LENGTH) - CONVEYOR_HALF;
}

/** Where the target of a beat stands at the moment of that beat. */
export function leadX(f: number): number {
  return -TARGET_SPACING * f;
}

/** The target that crosses the centre line one flight time after beat `index`. */
export function targetOfBeat(index: number): number {
  return wrap(-Math.round(index), TARGET_COUNT);
}

/** True when a target has run off the right end and come back at the left. */
export function hasWrapped(previousX: number, x: number): boolean {
  return previousX - x > CONVEYOR_HALF;
}

/** Sideways landing point of a shot that flies wide: left of the centre line when early. */
export function missOffset(error: number, perfectWindow: number): number {
  const side = error < 0 ? -1 : 1;
  const beyond = clamp((Math.abs(error) - perfectWindow) / Math.max(1, 150 - perfectWindow), 0, 1);
  return side * TARGET_SPACING * (0.45 + 0.16 * beyond);
}

export interface AimTarget {
  id: number;
  x: number;
  standing: boolean;
}

/** The target a shot goes for, or null when it flies wide. */
export function chooseAim(
  scene: ShootingScene, shot: { kind: HitGrade; index: number }, targets: readonly AimTarget[], f: number,
): number | null {
  if (shot.kind === 'miss') return null;
  if (scene === 'cannon') return targetOfBeat(shot.index);
  const lead = leadX(f);
  let best: AimTarget | null = null;
  for (const target of targets) {
    if (!target.standing) continue;
    if (!best || Math.abs(target.x - lead) < Math.abs(best.x - lead)) best = target;
  }
  return best ? best.id : null;
}

/** Where a shot lands: on its target where the conveyor will have carried it, or wide of the centre line. */
export function shotEnd(
  scene: ShootingScene, target: { x: number } | null, shot: { error: number }, perfectWindow: number, f: number,
): Vec3 {
  const layout = rangeLayouts[scene];
  if (target) {
    return {
      x: target.x + TARGET_SPACING * f,
      y: layout.baseHeight + 0.48 * layout.targetHeight + layout.hingeLift,
      z: TARGET_DEPTH + 0.06,
    };
  }
  return { x: missOffset(shot.error, perfectWindow), y: layout.baseHeight + 0.34 + layout.hingeLift, z: WIDE_DEPTH };
}

const easeOut = (u: number) => 1 - (1 - u) ** 2;

/** Tilt of a felled cannon target `elapsed` ms after its knock-down: flat in 385 ms, settling at -0.46π. */
export function cannonFallAngle(elapsed: number): number {
  const u = clamp(elapsed / 385, 0, 1);
  const v = clamp((elapsed - 385) / 235, 0, 1);
  return 0.04 * Math.PI * easeOut(v) - (Math.PI / 2) * easeOut(u);
}

/** Tilt of a felled paintball target: down in about 459 ms, a wobble, at rest at -π/2. */
export function paintballFallAngle(elapsed: number): number {
  const w = clamp(elapsed / 620, 0, 1);
  const q = easeOut(Math.min(1, 1.35 * w));
  const wobble = w < 0.72 ? 0 : Math.sin((w - 0.72) * 7 * Math.PI) * (1 - w) * 0.16;
  return -q * (Math.PI / 2) - wobble;
}

export function fallAngle(scene: ShootingScene, elapsed: number): number {
  return scene === 'cannon' ? cannonFallAngle(elapsed) : paintballFallAngle(elapsed);
}

/** A shot's place and size `r` of the way through its flight (0..1): eased, on a low arc, shrinking with distance. */
export function flightPose(start: Vec3, end: Vec3, r: number): { position: Vec3; scale: number } {
  const k = easeOut(clamp(r, 0, 1));
  return {
    position: {
      x: start.x + (end.x - start.x) * k,
      y: start.y + (end.y - start.y) * k + 0.18 * Math.sin(Math.PI * k),
      z: start.z + (end.z - start.z) * k,
    },
    scale: 1 - 0.62 * k,
  };
}

/** Screen height, in percent from the top, of the crosshair point on the centre line. */
export function aimTopPercent(scene: ShootingScene): number {
  const { position: eye, lookAt, fov } = rangeCamera;
  const forward = normalize({ x: lookAt.x - eye.x, y: lookAt.y - eye.y, z: lookAt.z - eye.z });
  // The camera's up is the world's up with its forward part taken out.
  const up = normalize({ x: -forward.y * forward.x, y: 1 - forward.y * forward.y, z: -forward.y * forward.z });
  const v = { x: -eye.x, y: rangeLayouts[scene].aimHeight - eye.y, z: TARGET_DEPTH - eye.z };
  const depth = dot(v, forward);
  const ndcY = dot(v, up) / depth / Math.tan(((fov / 2) * Math.PI) / 180);
  return ((1 - ndcY) / 2) * 100;
}

const dot = (a: Vec3, b: Vec3) => a.x * b.x + a.y * b.y + a.z * b.z;

function normalize(v: Vec3): Vec3 {
  const length = Math.hypot(v.x, v.y, v.z);
  return { x: v.x / length, y: v.y / length, z: v.z / length };
}

export interface TargetPicture {
  key: string;
  /** Width to height of the cut-out. */
  ratio: number;
}

export const targetPictures: Readonly<Record<ShootingScene, readonly TargetPicture[]>> = {
  cannon: [
    { key: 'forest-boar-v1', ratio: 1.585 },
    { key: 'forest-doe-v1', ratio: 1.028 },
    { key: 'forest-elk-v1', ratio: 1.064 },
    { key: 'forest-fox-v1', ratio: 1.506 },
    { key: 'forest-wolf-v1', ratio: 1.36 },
    { key: 'forest-bear-v1', ratio: 1.6 },
  ],
  paintball: [
    { key: 'indoor-rabbit-v1', ratio: 0.898 },
    { key: 'indoor-duck-v1', ratio: 1.071 },
    { key: 'indoor-squirrel-v1', ratio: 1.073 },
    { key: 'indoor-raccoon-v1', ratio: 1.822 },
    { key: 'indoor-fox-v1', ratio: 1.755 },
  ],
};

/** The picture on target `id`: the scene's pictures in turn. */
export function targetPictureOf(scene: ShootingScene, id: number): TargetPicture {
  const pictures = targetPictures[scene];
  return pictures[wrap(id, pictures.length)];
}
