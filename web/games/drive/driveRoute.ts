// The road of a run: every coin and barrier with its car, lane, arrival and
// beat or cue time, made from the settings alone so a saved setting replays
// the same road. A longer limit only adds targets at the end of the list.
import {
  driveChangeLineLeadMs, driveIsRapidChallenge, driveLevelAt, driveProgress, driveTaskOf, driveTimeAtProgress,
  type DriveSettingsLike,
} from './driveSettings';

export type DriveCar = 0 | 1;
export type DriveLane = 0 | 1;
export type DriveTargetKind = 'coin' | 'barrier';

export interface DriveTarget {
  id: string;
  arrivalMs: number;
  car: DriveCar;
  lane: DriveLane;
  kind: DriveTargetKind;
  simultaneous: boolean;
  hitMs?: number;
  cueAtMs?: number;
}

/** Seeded Xorshift on 32-bit words; each draw is in [0, 1). */
export function xorshift32(seed: number): () => number {
  let state = seed >>> 0;
  if (state === 0) state = 1;
  return () => {
    state = (state ^ (state << 13)) >>> 0;
    state = (state ^ (state >>> 17)) >>> 0;
    state = (state ^ (state << 5)) >>> 0;
    return state / 4294967296;
  };
}

/** The lane the car must be in on arrival. */
export function driveRequiredLane(target: Pick<DriveTarget, 'kind' | 'lane'>): DriveLane {
  return target.kind === 'coin' ? target.lane : ((1 - target.lane) as DriveLane);
}

const BASE_GAP_BEATS: Record<number, number> = { 1: 4, 2: 3, 3: 2 };
const REACTION_ARRIVAL_MS: Record<number, number> = { 1: 1500, 2: 1150, 3: 850 };
const REACTION_INTERVAL_MS: Record<number, number> = { 1: 3200, 2: 2400, 3: 1800 };

export function generateDriveRoute(settings: DriveSettingsLike, limitMs: number): DriveTarget[] {
  const task = driveTaskOf(settings);
  const rapid = driveIsRapidChallenge(settings);
  const randomised = rapid || settings.route === 'random';
  const dual = settings.mode === 'dual';
  const difficulty = Math.min(3, Math.max(1, Math.round(settings.difficulty ?? 1)));
  const duration = settings.durationSeconds ?? 0;
  const end = duration > 0 ? Math.min(limitMs, duration * 1000) : limitMs;
  const draw = xorshift32(settings.seed ?? 271828);
  const seedTerm = settings.seed ?? 0;
  const beat = 60000 / (settings.bpm ?? 60);
  const baseGap = BASE_GAP_BEATS[difficulty];
  // A tiny margin keeps a whole number of beats from being rounded up by float error.
  let nextHit = Math.ceil(3000 / beat - 1e-9) * beat;
  let nextProgress = 1;
  const lastSafe: [DriveLane, DriveLane] = [0, 0];
  let previousSide = 1;
  let sameSideRun = 0;
  const targets: DriveTarget[] = [];
  // An endless limit would never stop; callers bound the road they need.
  if (!Number.isFinite(end) || end < 0) return targets;

  for (let m = 0; ; m += 1) {
    const hitMs = task === 'free' ? undefined : nextHit;
    let arrivalMs: number;
    if (task === 'free') arrivalMs = driveTimeAtProgress(settings, nextProgress);
    else if (task === 'rhythm') arrivalMs = nextHit + driveChangeLineLeadMs(settings);
    else arrivalMs = nextHit + (rapid ? 500 : REACTION_ARRIVAL_MS[difficulty]);
    if (arrivalMs > end) break;

    const level = driveLevelAt(settings, arrivalMs);
    const simultaneous = dual && (difficulty === 3 || level >= 4) && (rapid ? m % 2 === 1 : m % 3 === 2);
    let side = randomised ? (draw() > 0.5 ? 1 : 0) : m % 2;
    if (side === previousSide && sameSideRun >= 2) side = 1 - side;
    sameSideRun = side === previousSide ? sameSideRun + 1 : 1;
    previousSide = side;
    const cars: DriveCar[] = dual ? (simultaneous ? [0, 1] : [side as DriveCar]) : [0];
    const jitter = task === 'reaction' && randomised && !rapid ? draw() * 300 : 0;
    let cueAtMs: number | undefined;
    if (task === 'reaction') cueAtMs = nextHit + jitter;
    else if (rapid) cueAtMs = task === 'rhythm' ? nextHit - 400 : arrivalMs - 640;

    for (const car of cars) {
      const laneDraw = randomised ? draw() : Math.abs(Math.sin((m + 1) * 91.73 + car * 17.19 + seedTerm));
      const barrierEvery = level < 2 ? 0 : level <= 3 ? 3 : 2;
      const barrierPick = rapid ? draw() < 0.4 : barrierEvery !== 0 && m % barrierEvery === 1;
      const kind: DriveTargetKind = barrierPick && task !== 'reaction' ? 'barrier' : 'coin';
      const safe: DriveLane = task === 'free' || rapid ? (laneDraw > 0.48 ? 1 : 0) : ((1 - lastSafe[car]) as DriveLane);
      lastSafe[car] = safe;
      const target: DriveTarget = {
        id: `${m}-${car}`,
        arrivalMs,
        car,
        lane: kind === 'coin' ? safe : ((1 - safe) as DriveLane),
        kind,
        simultaneous,
      };
      if (hitMs !== undefined) target.hitMs = hitMs;
      if (cueAtMs !== undefined) target.cueAtMs = cueAtMs;
      targets.push(target);
    }

    if (task === 'rhythm') {
      let gap = baseGap;
      if (rapid) gap = draw() < 0.35 ? 2 : 1;
      else if (randomised && difficulty >= 2) gap = Math.max(2, baseGap + Math.floor(draw() * 3) - 1);
      nextHit += gap * beat;
    } else if (task === 'reaction') {
      if (rapid) nextHit += 700 + (draw() - 0.5) * 200;
      else nextHit += REACTION_INTERVAL_MS[difficulty] + (randomised ? draw() * 700 - 350 : 0);
    } else if (rapid) {
      nextProgress = Math.max(nextProgress + 0.4, driveProgress(settings, arrivalMs + 700));
    } else {
      nextProgress += Math.max(0.38, 0.75 - (difficulty - 1) * 0.08 - (level - difficulty) * 0.03);
    }
  }
  return targets;
}
