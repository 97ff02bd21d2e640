// The rules of one drive run: lanes, taps turned into lane changes, the route
// cache, and one judged trial per target at its arrival. All times are run
// times in ms; the game feeds them, the scene reports drawn cues.
import { clamp } from '../../lib/numbers';
import {
  driveIsRapidChallenge, driveProgress, driveTaskOf, driveTimeAtProgress, driveTravelMs, normalizeDriveSettings,
  type DriveMode, type DriveSettings, type DriveTask,
} from './driveSettings';
import { driveRequiredLane, generateDriveRoute, type DriveCar, type DriveLane, type DriveTarget, type DriveTargetKind } from './driveRoute';

export type DriveHand = 'left' | 'right';
export type DriveResponseKind = 'hit' | 'held' | 'premature' | 'late' | 'early' | 'duplicate' | 'wrongLane' | 'miss';
export type DriveEndReason = 'collisions' | 'completed';

/** What a wrist sensor adds to a tap. */
export interface DriveTapMeta {
  latencyMs?: number | null;
  deviceName?: string | null;
}

export interface DriveAction {
  at: number;
  hand: DriveHand;
  car: DriveCar;
  fromLane: number;
  toLane: DriveLane;
  source: 'wrist' | 'screen';
  latencyMs?: number;
  deviceName?: string;
}

export interface DriveCueRecord {
  at: number;
  lane: DriveLane;
  requiredChange: boolean;
}

export interface DriveTrial {
  id: string;
  expectedAtMs: number;
  tapAtMs: number;
  timingErrorMs: number;
  correct: boolean;
  reactionTimeMs: number;
  answeredAt: string;
  inputSource: 'wrist' | 'screen' | 'none';
  inputLatencyMs?: number;
  inputDeviceName?: string;
  car: DriveCar;
  hand?: DriveHand;
  targetKind: DriveTargetKind;
  decisionCorrect: boolean;
  tapCount: number;
  held: boolean;
  simultaneous: boolean;
  driveTask: DriveTask;
  laneCorrect: boolean;
  collision: boolean;
  requiredChange: boolean;
  reactionApplicable: boolean;
  timingApplicable: boolean;
  stimulusAtMs?: number;
  responseKind: DriveResponseKind;
  [key: string]: unknown;
}

export interface DriveSnapshot {
  elapsedMs: number;
  lanes: [number, number];
  targets: DriveTarget[];
  trials: DriveTrial[];
  resolved: DriveTrial[];
}

export const emptyDriveSnapshot: DriveSnapshot = { elapsedMs: 0, lanes: [0, 0], targets: [], trials: [], resolved: [] };

export const LANE_CHANGE_MS = 150;
export const MAX_COLLISIONS = 3;

export function driveTapLane(mode: DriveMode, current: DriveLane, hand: DriveHand): DriveLane {
  if (mode === 'single' || mode === 'dual') return (1 - current) as DriveLane;
  return hand === 'left' ? 0 : 1;
}

/** Whether a car at this lane position collects the coin or clears the barrier. */
export function driveLaneOk(target: Pick<DriveTarget, 'kind' | 'lane'>, position: number): boolean {
  const distance = Math.abs(position - target.lane);
  return target.kind === 'coin' ? distance < 0.4 : distance >= 0.55;
}

function newId(): string {
  const c = globalThis.crypto;
  if (c && typeof c.randomUUID === 'function') return c.randomUUID();
  return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}

export interface DriveSessionOptions {
  /** Wall clock for `answeredAt`. */
  now?: () => Date;
  makeId?: () => string;
}

export class DriveSession {
  readonly config: DriveSettings;
  trials: DriveTrial[] = [];
  lanes: [DriveLane, DriveLane] = [0, 0];
  fromLanes: [number, number] = [0, 0];
  changedAt: [number, number] = [-1000, -1000];
  cachedTargets: DriveTarget[] = [];
  cachedThroughMs = -1;
  resolvedCursor = 0;
  actions: DriveAction[] = [];
  lastResolved: [number, number] = [0, 0];
  shown = new Map<string, DriveCueRecord>();
  elapsedMs = 0;
  endedAtMs: number | undefined;
  endReason: DriveEndReason | undefined;
  collisions = 0;
  totalTaps = 0;
  /** How long after its arrival a target waits for taps still on their way; the game keeps it to its input's hold-back. */
  settleMs = 0;

  private readonly task: DriveTask;
  private readonly rapid: boolean;
  private readonly durationMs: number;
  private readonly now: () => Date;
  private readonly makeId: () => string;

  constructor(settings: unknown, options: DriveSessionOptions = {}) {
    this.config = normalizeDriveSettings(settings);
    this.task = driveTaskOf(this.config);
    this.rapid = driveIsRapidChallenge(this.config);
    this.durationMs = this.config.durationSeconds > 0 ? this.config.durationSeconds * 1000 : 0;
    this.now = options.now ?? (() => new Date());
    this.makeId = options.makeId ?? newId;
  }

  get ended(): boolean {
    return this.endedAtMs !== undefined;
  }

  laneAt(car: number, t: number): number {
    const p = clamp((t - this.changedAt[car]) / LANE_CHANGE_MS, 0, 1);
    const eased = p * p * (3 - 2 * p);
    return this.fromLanes[car] + (this.lanes[car] - this.fromLanes[car]) * eased;
  }

  private target(id: string): DriveTarget | undefined {
    return this.cachedTargets.find((t) => t.id === id);
  }

  /** The lane to draw a cued target in, or nothing while its cue may not be shown. */
  markCueShown(id: string, t: number): DriveLane | undefined {
    const known = this.shown.get(id);
    if (known) return known.lane;
    const target = this.target(id);
    if (!target || target.cueAtMs === undefined || !(t >= target.cueAtMs) || t >= target.arrivalMs) return undefined;
    // The direction cue always points away from where the car is or is heading.
    if (this.task === 'reaction' && !this.rapid) target.lane = (1 - this.lanes[target.car]) as DriveLane;
    const record = { at: t, lane: target.lane, requiredChange: this.lanes[target.car] !== driveRequiredLane(target) };
    this.shown.set(id, record);
    return record.lane;
  }

  /** true: a lane command; false: refused, no cue of that car showing; undefined: ignored. */
  tap(hand: DriveHand, t: number, meta?: DriveTapMeta): boolean | undefined {
    if (!Number.isFinite(t) || t < 0 || this.ended) return undefined;
    if (this.durationMs > 0 && t > this.durationMs) return undefined;
    if (t > this.elapsedMs) {
      this.advance(t);
      if (this.ended) return undefined;
    }
    const car: DriveCar = hand === 'right' && this.config.mode === 'dual' ? 1 : 0;
    if (t <= this.lastResolved[car] || t < this.changedAt[car]) return undefined;
    this.totalTaps += 1;
    const accepted = (this.task !== 'reaction' && !this.rapid) || this.cueShowingFor(car, t);
    const position = this.laneAt(car, t);
    const toLane = accepted ? driveTapLane(this.config.mode, this.lanes[car], hand) : this.lanes[car];
    if (accepted) {
      this.fromLanes[car] = position;
      this.changedAt[car] = t;
      this.lanes[car] = toLane;
    }
    const action: DriveAction = { at: t, hand, car, fromLane: position, toLane, source: meta ? 'wrist' : 'screen' };
    if (meta && typeof meta.latencyMs === 'number' && Number.isFinite(meta.latencyMs)) action.latencyMs = meta.latencyMs;
    if (meta && typeof meta.deviceName === 'string') action.deviceName = meta.deviceName;
    this.actions.push(action);
    return accepted;
  }

  private cueShowingFor(car: DriveCar, t: number): boolean {
    for (let i = this.resolvedCursor; i < this.cachedTargets.length; i += 1) {
      const target = this.cachedTargets[i];
      if (target.car !== car || target.arrivalMs <= t) continue;
      const cue = this.shown.get(target.id);
      if (cue && cue.at <= t) return true;
    }
    return false;
  }

  /**
   * The run stops at t: every tap made before the stop has been handled, so
   * the targets held back for late taps are judged now.
   */
  finish(t: number): void {
    if (this.endedAtMs !== undefined) return;
    this.settleMs = 0;
    this.advance(t);
  }

  advance(t: number): DriveSnapshot {
    let T: number;
    const wanted = Number.isFinite(t) ? t : this.elapsedMs;
    if (this.endedAtMs !== undefined) T = this.endedAtMs;
    else T = Math.max(this.elapsedMs, this.durationMs > 0 ? Math.min(wanted, this.durationMs) : wanted);
    this.elapsedMs = T;
    this.refreshCache(T);
    // Targets are judged, and the run ends, only as far as every tap has surely arrived.
    const judged = Math.min(T, wanted - this.settleMs);

    const resolved: DriveTrial[] = [];
    while (!this.ended && this.resolvedCursor < this.cachedTargets.length) {
      const target = this.cachedTargets[this.resolvedCursor];
      if (target.arrivalMs > judged) break;
      const trial = this.judge(target);
      this.trials.push(trial);
      resolved.push(trial);
      this.resolvedCursor += 1;
      this.lastResolved[target.car] = target.arrivalMs;
      if (trial.collision) {
        this.collisions += 1;
        if (this.collisions >= MAX_COLLISIONS) {
          this.endedAtMs = target.arrivalMs;
          this.endReason = 'collisions';
          T = target.arrivalMs;
          this.elapsedMs = T;
        }
      }
    }
    if (!this.ended && this.durationMs > 0 && judged >= this.durationMs) {
      this.endedAtMs = T;
      this.endReason = 'completed';
    }
    this.actions = this.actions.filter((a) => a.at > this.lastResolved[a.car]);

    const progressNow = driveProgress(this.config, T);
    const targets: DriveTarget[] = [];
    for (let i = this.resolvedCursor; i < this.cachedTargets.length; i += 1) {
      const target = this.cachedTargets[i];
      if (target.arrivalMs <= T) continue;
      const inView = target.cueAtMs === undefined
        ? driveProgress(this.config, target.arrivalMs) - progressNow <= 1
        : T >= target.cueAtMs;
      if (inView) targets.push(target);
    }
    return { elapsedMs: T, lanes: [this.laneAt(0, T), this.laneAt(1, T)], targets, trials: this.trials, resolved };
  }

  /** Generates the road again, in whole seconds, once it runs short of one road length ahead. */
  private refreshCache(T: number): void {
    const horizon = this.task === 'free'
      ? driveTimeAtProgress(this.config, driveProgress(this.config, T) + 1)
      : T + driveTravelMs(this.config);
    if (horizon <= this.cachedThroughMs) return;
    this.cachedThroughMs = Math.ceil(horizon / 1000) * 1000;
    this.cachedTargets = generateDriveRoute(this.config, this.cachedThroughMs);
    for (const target of this.cachedTargets) {
      const cue = this.shown.get(target.id);
      if (cue) target.lane = cue.lane;
    }
  }

  private judge(target: DriveTarget): DriveTrial {
    const car = target.car;
    const required = driveRequiredLane(target);
    const tolerance = this.config.toleranceMs ?? 160;
    const rapid = this.rapid;
    const task = this.task;
    const arrival = target.arrivalMs;
    const window = this.actions.filter((a) => a.car === car && a.at > this.lastResolved[car] && a.at <= arrival);
    const cue = this.shown.get(target.id);
    const stim = cue?.at;
    const expected = task === 'rhythm' ? (target.hitMs ?? arrival) : arrival;
    const postCue = stim === undefined ? [] : window.filter((a) => a.at >= stim);
    const moved = (a: DriveAction) => Math.abs(a.fromLane - a.toLane) > 0.4;
    const onBeat = (rapid ? postCue : window).filter(
      (a) => Math.abs(a.at - expected) <= tolerance && a.toLane === required && moved(a),
    );
    const response = task === 'reaction' ? postCue[0] : task === 'rhythm' ? (onBeat[0] ?? window.at(-1)) : window.at(-1);
    const laneCorrect = driveLaneOk(target, this.laneAt(car, arrival));
    const requiredChange = task !== 'free' && (!rapid || cue?.requiredChange !== false);
    const reactionApplicable = task === 'reaction' && requiredChange && stim !== undefined && response !== undefined;
    const reactionTime = reactionApplicable && stim !== undefined && response ? response.at - stim : 0;
    const timingApplicable = task === 'rhythm' && requiredChange;
    const heldCorrectly = rapid && cue !== undefined && !requiredChange && window.length === 0;
    const rhythmCorrect = timingApplicable && onBeat.length === 1 && (!rapid || window.length === 1);
    const reactionCorrect = reactionApplicable && response !== undefined && response.toLane === required && moved(response)
      && reactionTime >= 100 && (!rapid || (window.length === 1 && reactionTime <= 300));
    const decided = task === 'free' ? !rapid || cue !== undefined : heldCorrectly || rhythmCorrect || reactionCorrect;
    const correct = laneCorrect && decided;
    const timingError = task === 'rhythm' && response ? response.at - expected : 0;

    let responseKind: DriveResponseKind;
    if (correct) responseKind = response ? 'hit' : 'held';
    else if (window.length === 0) responseKind = 'miss';
    else if (task === 'reaction' && (!cue || postCue.length === 0 || (reactionApplicable && reactionTime < 100))) responseKind = 'premature';
    else if (rapid && task === 'reaction' && reactionTime > 300) responseKind = 'late';
    else if (task === 'rhythm' && Math.abs(timingError) > tolerance) responseKind = timingError < 0 ? 'early' : 'late';
    else if (onBeat.length > 1 || postCue.length > 1) responseKind = 'duplicate';
    else responseKind = 'wrongLane';

    const trial: DriveTrial = {
      id: this.makeId(),
      expectedAtMs: expected,
      tapAtMs: response ? response.at : arrival,
      timingErrorMs: Math.round(timingError),
      correct,
      reactionTimeMs: reactionApplicable ? Math.round(reactionTime) : 0,
      answeredAt: this.now().toISOString(),
      inputSource: response ? response.source : 'none',
      car,
      targetKind: target.kind,
      decisionCorrect: correct,
      tapCount: window.length,
      held: !response,
      simultaneous: target.simultaneous,
      driveTask: task,
      laneCorrect,
      collision: target.kind === 'barrier' && !laneCorrect,
      requiredChange,
      reactionApplicable,
      timingApplicable,
      responseKind,
    };
    if (response?.latencyMs !== undefined) trial.inputLatencyMs = response.latencyMs;
    if (response?.deviceName !== undefined) trial.inputDeviceName = response.deviceName;
    if (response) trial.hand = response.hand;
    if (stim !== undefined) trial.stimulusAtMs = stim;
    return trial;
  }
}
