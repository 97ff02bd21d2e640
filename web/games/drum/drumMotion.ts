// How the drum stage moves, frame by frame, as plain numbers: the scene
// clock, the alternating sticks, the drum's shiver, the impact rings, the
// beat halos and the wall lights. The three.js scene only copies these.

export interface DrumStageInput {
  /** Fraction of the current beat, 0..1. */
  phase: number;
  beat: number;
  combo: number;
  paused: boolean;
  /** One more for every strike. */
  strike: number;
  /** Grade kind of the feedback shown, or null. */
  hitKind: string | null;
}

export interface Vec3 {
  x: number;
  y: number;
  z: number;
}

export interface StickPose {
  /** +1 right hand, −1 left hand. */
  side: 1 | -1;
  hand: Vec3;
  tip: Vec3;
}

export interface RingPose {
  visible: boolean;
  scale: number;
  opacity: number;
}

export interface HaloPose {
  visible: boolean;
  position: Vec3;
  scale: number;
}

export interface DrumPose {
  /** Scene clock, ms. */
  time: number;
  /** Strike envelope, 1 at the strike and decaying to 0. */
  envelope: number;
  /** Left stick first, then right. */
  sticks: [StickPose, StickPose];
  drumRock: number;
  headScale: number;
  rings: RingPose[];
  ringColor: string;
  halos: HaloPose[];
  /** Brightness factor of each wall strip (times the phrase colour). */
  strips: number[];
  warmLight: number;
  centreRingScale: number;
}

export const MAX_FRAME_MS = 50;
export const STRIKE_SPAN_MS = 420;
const STRIKE_TIME_CONSTANT_MS = 115;
export const RING_COUNT = 3;
export const HALO_COUNT = 5;
export const STRIP_COUNT = 19;
export const HEAD_HEIGHT = 1.76;

export function strikeEnvelope(sinceStrikeMs: number): number {
  if (sinceStrikeMs < 0 || sinceStrikeMs > STRIKE_SPAN_MS) return 0;
  return Math.exp(-sinceStrikeMs / STRIKE_TIME_CONSTANT_MS);
}

/** Height of a stick tip above the head. */
export function stickLift(striking: boolean, sinceStrikeMs: number, phase: number): number {
  if (striking && sinceStrikeMs < STRIKE_SPAN_MS) return 0.025 + (1 - strikeEnvelope(sinceStrikeMs)) * 0.8;
  return 0.3 + 0.62 * Math.sin(Math.PI * phase) ** 2;
}

export function stickPose(side: 1 | -1, lift: number): StickPose {
  return {
    side,
    hand: { x: side * 1.65, y: 1.95, z: 2.75 },
    tip: { x: side * 0.37, y: HEAD_HEIGHT + lift, z: 0.1 },
  };
}

/** Centre, unit direction (hand to tip) and length of a stick. */
export function stickSpan(pose: StickPose): { centre: Vec3; direction: Vec3; length: number } {
  const dx = pose.tip.x - pose.hand.x;
  const dy = pose.tip.y - pose.hand.y;
  const dz = pose.tip.z - pose.hand.z;
  const length = Math.hypot(dx, dy, dz);
  return {
    centre: { x: (pose.hand.x + pose.tip.x) / 2, y: (pose.hand.y + pose.tip.y) / 2, z: (pose.hand.z + pose.tip.z) / 2 },
    direction: { x: dx / length, y: dy / length, z: dz / length },
    length,
  };
}

export function impactRing(ring: number, sinceStrikeMs: number): RingPose {
  const a = (sinceStrikeMs - 52 * ring) / 480;
  if (!(a >= 0 && a < 1)) return { visible: false, scale: 1, opacity: 0 };
  return { visible: true, scale: 1 + 3.6 * a, opacity: 0.62 * (1 - a) };
}

export function beatHalo(k: number, phase: number): HaloPose {
  const d = k - phase;
  return {
    visible: d >= 0,
    position: { x: 0, y: 1.86 + 0.2 * d, z: -1.02 * d },
    scale: 0.85 + 0.2 * Math.max(0, 1 - d),
  };
}

export function stripBrightness(strip: number, sceneMs: number, combo: number): number {
  return 0.28 + 0.3 * (0.5 + 0.5 * Math.sin(0.55 * strip + 0.0006 * sceneMs)) + 0.018 * Math.min(combo, 16);
}

export function warmLightIntensity(combo: number, envelope: number): number {
  return 12 + 0.32 * Math.min(combo, 20) + 4 * envelope;
}

export function centreRingScale(phase: number): number {
  return 0.9 + 0.1 * Math.cos(2 * Math.PI * phase);
}

/** The flat fallback's ring: full size on the beat, shrinking through it. */
export function flatRingScale(phase: number): number {
  return 1 - 0.7 * phase;
}

export const RING_COLOR = '#ffdd96';
export const MISS_RING_COLOR = '#c58f82';

/** The scene clock and the stick state; one per stage. */
export class DrumAnimator {
  time = 0;
  strikeAt = -1000;
  side: 1 | -1 = 1;
  private seenStrike = 0;

  step(frameMs: number, input: DrumStageInput): DrumPose {
    if (!input.paused) {
      this.time += Math.min(MAX_FRAME_MS, Math.max(0, frameMs));
      if (input.strike !== this.seenStrike) {
        this.seenStrike = input.strike;
        this.strikeAt = this.time;
        this.side = input.strike % 2 === 1 ? 1 : -1;
      }
    }
    return this.pose(input);
  }

  private pose(input: DrumStageInput): DrumPose {
    const e = this.time - this.strikeAt;
    const s = strikeEnvelope(e);
    const stick = (side: 1 | -1) => stickPose(side, stickLift(side === this.side, e, input.phase));
    return {
      time: this.time,
      envelope: s,
      sticks: [stick(-1), stick(1)],
      drumRock: Math.sin(0.085 * e) * s * 0.006,
      headScale: 1 - Math.sin(0.09 * e) * s * 0.003,
      rings: Array.from({ length: RING_COUNT }, (_, r) => impactRing(r, e)),
      ringColor: input.hitKind === 'miss' ? MISS_RING_COLOR : RING_COLOR,
      halos: Array.from({ length: HALO_COUNT }, (_, k) => beatHalo(k, input.phase)),
      strips: Array.from({ length: STRIP_COUNT }, (_, i) => stripBrightness(i, this.time, input.combo)),
      warmLight: warmLightIntensity(input.combo, s),
      centreRingScale: centreRingScale(input.phase),
    };
  }
}
