// Geometry of the drive road on a w x h box, and which targets a frame draws
// in which lane. Drawing a cued target is what counts as showing its cue.
import { driveChangeLineLeadMs, driveIsRapidChallenge, driveProgress, driveTaskOf, driveTravelMs, type DriveSettings } from './driveSettings';
import type { DriveLane, DriveTarget } from './driveRoute';
import type { DriveSnapshot, DriveTrial } from './driveSession';

export const ARRIVAL_LINE = 0.79;
export const ROAD_SPAN = 0.89;
export const BURST_MS = 650;

export interface RoadBand {
  /** Band width, px. */
  g: number;
  /** Left edge, px. */
  x0: number;
}

export function roadBand(w: number, h: number): RoadBand {
  const g = Math.min(w, 1.65 * h);
  return { g, x0: (w - g) / 2 };
}

/** Horizontal position (fraction of the band) of a car's lane position 0..1. */
export function laneFraction(dual: boolean, car: number, position: number): number {
  if (!dual) return 0.4 + 0.2 * position;
  return (car === 0 ? 0.35 : 0.55) + 0.1 * position;
}

export function carLength(h: number, g: number, dual: boolean): number {
  return dual ? g * 0.18 : Math.min(0.2 * h, g * 0.24);
}

export function arrivalLineY(h: number): number {
  return ARRIVAL_LINE * h;
}

/** A target one road length away sits just above the top; it meets the arrival line on arrival. */
export function targetY(config: DriveSettings, arrivalMs: number, nowMs: number, h: number): number {
  const ahead = driveProgress(config, arrivalMs) - driveProgress(config, nowMs);
  return (-0.1 + (1 - ahead) * ROAD_SPAN) * h;
}

/** Where a rhythm target crosses on its beat. */
export function changeLineY(config: DriveSettings, h: number): number {
  return ARRIVAL_LINE * h - ROAD_SPAN * h * (driveChangeLineLeadMs(config) / driveTravelMs(config));
}

/** How far the dashes and lights have scrolled, px. */
export function roadScroll(config: DriveSettings, nowMs: number, h: number): number {
  return driveProgress(config, nowMs) * ROAD_SPAN * h;
}

export interface SceneTarget {
  target: DriveTarget;
  lane: DriveLane;
}

/**
 * The targets to draw this frame. An active scene reports each cued target to
 * the engine and draws it in the lane it answers; in the rapid challenge a
 * cued target the engine has not confirmed stays hidden.
 */
export function sceneTargets(
  snapshot: DriveSnapshot,
  config: DriveSettings,
  active: boolean,
  onCueShown?: (id: string) => DriveLane | undefined,
): SceneTarget[] {
  const rapid = driveIsRapidChallenge(config);
  const items: SceneTarget[] = [];
  for (const target of snapshot.targets) {
    let lane: DriveLane | undefined = target.lane;
    if (target.cueAtMs !== undefined && active) {
      const answered = onCueShown?.(target.id);
      if (answered === undefined && rapid) continue;
      lane = answered ?? target.lane;
    }
    items.push({ target, lane });
  }
  return items;
}

export interface CoinBurst {
  car: number;
  /** 0 at the coin's arrival, 1 when the burst is over. */
  age: number;
}

export function coinBursts(trials: DriveTrial[], nowMs: number): CoinBurst[] {
  return trials
    .slice(-6)
    .filter((t) => t.correct && t.targetKind === 'coin' && nowMs - t.expectedAtMs >= 0 && nowMs - t.expectedAtMs <= BURST_MS)
    .map((t) => ({ car: t.car, age: (nowMs - t.expectedAtMs) / BURST_MS }));
}

export function driveSceneLabel(config: DriveSettings): string {
  const task = driveTaskOf(config);
  if (task === 'reaction') return '方向提示出现后换道，金车和蓝车分别独立控制';
  if (task === 'rhythm') return '金币和路障经过换道线时跟鼓点换道';
  return config.mode === 'dual' ? '四车道双车公路，金币和路障从上方出现' : '双车道公路，金币和路障从上方出现';
}

/** The text of a reaction cue box. */
export function cueBoxLabel(config: DriveSettings, car: number, lane: DriveLane): string {
  const name = config.mode === 'dual' ? (car === 0 ? '金车' : '蓝车') : driveIsRapidChallenge(config) ? '方向' : '换道';
  return `${name} · ${lane === 0 ? '左道' : '右道'}`;
}
