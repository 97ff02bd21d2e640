import { percent, roundedMedian } from '../../lib/numbers';
import { generateDriveRoute } from './driveRoute';
import { driveTaskOf, type DriveSettingsLike } from './driveSettings';

/** A resolved drive target as records store it (the fields read here). */
export interface DriveTrialFields {
  correct?: boolean;
  decisionCorrect?: boolean;
  targetKind?: 'coin' | 'barrier' | string;
  laneCorrect?: boolean;
  collision?: boolean;
  tapCount?: number;
  car?: number;
  simultaneous?: boolean;
  reactionApplicable?: boolean;
  reactionTimeMs?: number;
  timingApplicable?: boolean;
  timingErrorMs?: number;
  inputSource?: string;
  responseKind?: string;
  expectedAtMs?: number;
}

export interface DriveSummary {
  streak: number;
  bestStreak: number;
  coins: number;
  coinTotal: number;
  avoided: number;
  collisions: number;
  avoidRate: number;
  barrierTotal: number;
  decisionRate: number;
  responseRate: number;
  taps: number;
  leftRate: number;
  leftTotal: number;
  rightRate: number;
  rightTotal: number;
  simultaneousTotal: number;
  simultaneousRate: number;
  reactionCount: number;
  reactionMs: number;
  timingCount: number;
  timingMs: number;
  premature: number;
  omissions: number;
}

function rate(trials: DriveTrialFields[]): number {
  return percent(trials.filter((t) => t.decisionCorrect).length, trials.length);
}

export function driveSummary(trials: DriveTrialFields[]): DriveSummary {
  const coinTrials = trials.filter((t) => t.targetKind === 'coin');
  const barriers = trials.filter((t) => t.targetKind === 'barrier');
  let streak = 0;
  let bestStreak = 0;
  for (const t of coinTrials) {
    streak = t.decisionCorrect ? streak + 1 : 0;
    bestStreak = Math.max(bestStreak, streak);
  }
  // Older records lack the lane and collision flags; the decision stands in.
  const avoided = barriers.filter((t) => t.laneCorrect ?? t.decisionCorrect).length;
  const collisions = barriers.filter((t) => t.collision ?? t.decisionCorrect === false).length;
  const left = trials.filter((t) => t.car === 0);
  const right = trials.filter((t) => t.car === 1);
  const simultaneous = trials.filter((t) => t.simultaneous);
  const reactions = trials.filter((t) => t.reactionApplicable && t.correct);
  const timed = trials.filter((t) => t.timingApplicable && t.inputSource !== 'none');
  const decisionRate = rate(trials);
  return {
    streak,
    bestStreak,
    coins: coinTrials.filter((t) => t.decisionCorrect).length,
    coinTotal: coinTrials.length,
    avoided,
    collisions,
    avoidRate: percent(avoided, barriers.length),
    barrierTotal: barriers.length,
    decisionRate,
    responseRate: decisionRate,
    taps: trials.reduce((sum, t) => sum + (t.tapCount ?? 0), 0),
    leftRate: rate(left),
    leftTotal: left.length,
    rightRate: rate(right),
    rightTotal: right.length,
    simultaneousTotal: simultaneous.length,
    simultaneousRate: rate(simultaneous),
    reactionCount: reactions.length,
    reactionMs: roundedMedian(reactions.map((t) => t.reactionTimeMs ?? 0)),
    timingCount: timed.length,
    timingMs: roundedMedian(timed.map((t) => Math.abs(t.timingErrorMs ?? 0))),
    premature: trials.filter((t) => t.responseKind === 'premature' || t.responseKind === 'early').length,
    omissions: trials.filter((t) => t.responseKind === 'miss').length,
  };
}

export interface DriveGoal {
  label: string;
  current: number;
  target: number;
  reached: boolean;
}

function longestCorrectRun(trials: DriveTrialFields[]): number {
  let run = 0;
  let best = 0;
  for (const t of trials) {
    run = t.correct ? run + 1 : 0;
    best = Math.max(best, run);
  }
  return best;
}

/** Pairs passed by both cars: simultaneous trials grouped by their expected time. */
function pairsPassed(trials: DriveTrialFields[]): number {
  const groups = new Map<number | undefined, DriveTrialFields[]>();
  for (const t of trials) {
    if (!t.simultaneous) continue;
    const group = groups.get(t.expectedAtMs) ?? [];
    group.push(t);
    groups.set(t.expectedAtMs, group);
  }
  return [...groups.values()].filter((g) => g.length === 2 && g.every((t) => t.correct)).length;
}

export interface DriveGoalPlan {
  kind: 'coins' | 'pairs' | 'run';
  label: string;
  target: number;
}

/** The run's target, capped by what a timed road offers; it depends on the settings only, so a game builds it once per settings. */
export function driveGoalPlan(settings: DriveSettingsLike): DriveGoalPlan {
  const task = driveTaskOf(settings);
  const pairGoal = settings.mode === 'dual' && settings.difficulty === 3 && task !== 'free';
  const duration = settings.durationSeconds ?? 0;
  let available = Number.POSITIVE_INFINITY;
  if (duration > 0) {
    const route = generateDriveRoute(settings, duration * 1000);
    if (pairGoal) available = new Set(route.filter((t) => t.simultaneous).map((t) => t.arrivalMs)).size;
    else if (task === 'free') available = route.filter((t) => t.kind === 'coin').length;
    else available = route.length;
  }
  const target = Math.max(1, Math.min(settings.goalCount ?? 10, available));
  if (task === 'free') return { kind: 'coins', label: `收集 ${target} 枚金币`, target };
  if (pairGoal) return { kind: 'pairs', label: `双车同时通过 ${target} 组`, target };
  return { kind: 'run', label: `连续完成 ${target} 次有效判断`, target };
}

/** How far the trials so far went toward the plan's target. */
export function driveGoalProgress(plan: DriveGoalPlan, trials: DriveTrialFields[]): DriveGoal {
  const current = plan.kind === 'coins' ? driveSummary(trials).coins : plan.kind === 'pairs' ? pairsPassed(trials) : longestCorrectRun(trials);
  return { label: plan.label, current, target: plan.target, reached: current >= plan.target };
}

export function driveGoal(settings: DriveSettingsLike, trials: DriveTrialFields[]): DriveGoal {
  return driveGoalProgress(driveGoalPlan(settings), trials);
}
