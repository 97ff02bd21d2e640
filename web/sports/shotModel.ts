// Where a ball goes, from the tap's timing error alone: on the beat is the
// centre, early pulls left (negative x), late pushes right.
export interface Vec3 {
  x: number;
  y: number;
  z: number;
}

export type ShotOutcome = 'score' | 'left' | 'right';
export type BasketFinish = 'swish' | 'left-rim' | 'right-rim';

export interface ShotPlan {
  target: Vec3;
  seconds: number;
  outcome: ShotOutcome;
  finish?: BasketFinish;
  /** On makes error / window; on misses side x (1 + spread). */
  timingRatio: number;
}

export const GRAVITY = 9.82;
export const hoopRim = { x: 0, y: 4.04, z: -16.67, radius: 0.43 } as const;
export const BASKETBALL_RADIUS = 0.238;
export const SOCCER_BALL_RADIUS = 0.21;
export const basketballStart: Vec3 = { x: 0, y: 1.75, z: -6.6 };
/** Room for the ball inside the ring with a little margin. */
export const SWISH_BAND = hoopRim.radius - BASKETBALL_RADIUS - 0.02;
export const SWISH_SECONDS = 1.22;
export const RIM_SECONDS = 1.2;
export const MISS_SECONDS = 1.2;
export const RIM_ROLL_SECONDS = 0.27;

const GOAL_SCALE = 1.3;
export const goalFrame = {
  width: 5.6 * GOAL_SCALE,
  rearWidth: 4.72 * GOAL_SCALE,
  height: 1.95 * GOAL_SCALE,
  frontZ: -6.62,
  backZ: -8.57,
  depth: 1.95,
  postRadius: 0.055 * GOAL_SCALE,
} as const;
/** Scene units per metre of a standard pitch: a 7.32 m goal would be 5.6 units wide. */
export const pitchScale = 5.6 / 7.32;
export const penaltySpotZ = goalFrame.frontZ + 11 * pitchScale;
export const soccerAimY = 0.52 * goalFrame.height;
export const soccerAimZ = goalFrame.backZ + 0.08;
export const SOCCER_FLIGHT_SECONDS = 0.92;

export const clamp = (v: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, v));
export const smoothstep = (u: number): number => u * u * (3 - 2 * u);
export const lerp = (a: number, b: number, u: number): number => a + (b - a) * u;
/** An error of 0 counts as late-side but sits in the centre. */
const side = (e: number): -1 | 1 => (e < 0 ? -1 : 1);

export function basketballFinish(error: number, windowMs: number): BasketFinish | undefined {
  const w = Math.max(1, windowMs);
  if (Math.abs(error) > w) return undefined;
  const r = error / w;
  if (Math.abs(r) <= 0.45) return 'swish';
  return r < 0 ? 'left-rim' : 'right-rim';
}

export function basketballShotPlan(error: number, windowMs: number): ShotPlan {
  const w = Math.max(1, windowMs);
  const s = side(error);
  const abs = Math.abs(error);
  if (abs <= w) {
    const ratio = clamp(error / w, -1, 1);
    const finish = basketballFinish(error, w)!;
    if (finish === 'swish') {
      return {
        target: { x: ratio * SWISH_BAND, y: hoopRim.y + 0.1, z: hoopRim.z },
        seconds: SWISH_SECONDS, outcome: 'score', finish, timingRatio: ratio,
      };
    }
    return {
      target: { x: s * (hoopRim.radius - 0.04), y: hoopRim.y + 0.23, z: hoopRim.z },
      seconds: RIM_SECONDS, outcome: 'score', finish, timingRatio: ratio,
    };
  }
  const a = smoothstep(clamp((abs - w) / Math.max(40, 200 - w), 0, 1));
  const clear = hoopRim.radius + BASKETBALL_RADIUS + 0.1;
  return {
    target: { x: s * (clear + 1.3 * a), y: hoopRim.y + 0.05, z: hoopRim.z },
    seconds: MISS_SECONDS,
    outcome: s < 0 ? 'left' : 'right',
    timingRatio: s * (1 + a),
  };
}

export interface SoccerAim {
  error: number;
  perfectWindow: number;
  intervalMs: number;
  goalWidth: number;
  ballRadius?: number;
}

export function soccerAimX({ error, perfectWindow, intervalMs, goalWidth, ballRadius = SOCCER_BALL_RADIUS }: SoccerAim): number {
  if (error === 0) return 0;
  const s = side(error);
  const e = Math.abs(error);
  const w = Math.max(1, perfectWindow);
  const h = Math.max(w + 1, intervalMs / 2);
  const half = goalWidth / 2;
  const inside = half - ballRadius - 0.16;
  if (e <= w) return s * inside * clamp(e / w, 0, 1);
  const d = e - w;
  const f = Math.min(22, Math.max(10, (h - w) * 0.12));
  const outside = half + ballRadius + 0.12;
  if (d <= f) return s * lerp(inside, outside, smoothstep(d / f));
  const m = Math.max(1, h - w - f);
  return s * lerp(outside, half + ballRadius + 0.42 * goalWidth, smoothstep(clamp((d - f) / m, 0, 1)));
}

export function isSoccerCenterShot(error: number, windowMs: number): boolean {
  return Math.abs(error) <= Math.max(1, windowMs) * 0.3;
}

/** Ballistic launch velocity reaching `to` after `seconds` under gravity, damping ignored. */
export function launchVelocity(from: Vec3, to: Vec3, seconds: number): Vec3 {
  const halfG = GRAVITY / 2;
  return {
    x: (to.x - from.x) / seconds,
    y: (to.y - from.y + halfG * seconds * seconds) / seconds,
    z: (to.z - from.z) / seconds,
  };
}

function bezier(a: Vec3, c: Vec3, b: Vec3, u: number): Vec3 {
  const v = 1 - u;
  return {
    x: v * v * a.x + 2 * v * u * c.x + u * u * b.x,
    y: v * v * a.y + 2 * v * u * c.y + u * u * b.y,
    z: v * v * a.z + 2 * v * u * c.z + u * u * b.z,
  };
}

/** The scripted path of a made basketball t seconds after launch. */
export function basketPathAt(start: Vec3, plan: ShotPlan, t: number): { position: Vec3; scored: boolean } {
  const { target, seconds } = plan;
  if (t <= seconds) {
    const u = clamp(t / seconds, 0, 1);
    const control = {
      x: lerp(start.x, target.x, 0.48),
      y: Math.max(6.25, target.y + 1.7),
      z: lerp(start.z, target.z, 0.47),
    };
    return { position: bezier(start, control, target, u), scored: false };
  }
  const drop = { x: plan.timingRatio * 0.05, y: hoopRim.y + 0.055, z: hoopRim.z };
  if (plan.finish === 'swish') return { position: drop, scored: true };
  const a = t - seconds;
  if (a < RIM_ROLL_SECONDS) {
    const control = { x: target.x * 0.35, y: hoopRim.y + 0.36, z: hoopRim.z };
    return { position: bezier(target, control, drop, a / RIM_ROLL_SECONDS), scored: false };
  }
  return { position: drop, scored: true };
}

/** A ball caught at the back of the net comes back out slowly. */
export function netBounceVelocity(v: Vec3): Vec3 {
  return { x: 0.3 * v.x, y: 0.2 * v.y, z: clamp(0.06 * Math.abs(v.z), 0.12, 0.45) };
}

export function soccerRestFade(restMs: number): number {
  if (restMs <= 5000) return 1;
  return 1 - smoothstep(clamp((restMs - 5000) / 650, 0, 1));
}

export function soccerSpinY(error: number): number {
  return clamp(error / 150, -1, 1) * 2.6;
}
