// The run's timing rules that need no screen: lead-in, count-down, stall
// limit, and the stage bar.
import { leadInCountdown } from '../../engine/rhythmLeadIn';
import {
  driveDifficultyLabels, driveIsRapidChallenge, driveLevelAt, driveTaskOf, driveTaskTitle, driveUsesRamp,
  type DriveSettings,
} from './driveSettings';

const STAGE_MS = 20000;

export function driveBeatMs(settings: Pick<DriveSettings, 'bpm'>): number {
  return 60000 / settings.bpm;
}

export function driveLeadInMs(settings: DriveSettings): number {
  return driveTaskOf(settings) === 'rhythm' ? 3 * driveBeatMs(settings) + 300 : 3000;
}

/** The count-down number shown during the lead-in ending at runStartAt. */
export function driveCountdown(settings: DriveSettings, now: number, runStartAt: number): number {
  if (driveTaskOf(settings) === 'rhythm') return leadInCountdown((now - runStartAt) / driveBeatMs(settings)) || 3;
  return Math.ceil((runStartAt - now) / 1000);
}

/** A frame gap longer than this pauses the run. */
export function driveStallLimitMs(settings: DriveSettings): number {
  return driveIsRapidChallenge(settings) ? 120 : 500;
}

export function drivePublishEveryMs(settings: DriveSettings): number {
  return driveIsRapidChallenge(settings) ? 15 : 30;
}

export interface DriveStageBar {
  title: string;
  percent: number;
  caption: string;
}

export function driveStageBar(settings: DriveSettings, runMs: number): DriveStageBar {
  const duration = settings.durationSeconds;
  const title = `${driveTaskTitle(settings)} · ${driveDifficultyLabels[settings.difficulty] ?? ''}`;
  const percent = duration > 0 ? Math.min(100, runMs / (duration * 10)) : (runMs % STAGE_MS) / 200;
  let caption: string;
  if (driveUsesRamp(settings)) {
    const level = driveLevelAt(settings, runMs);
    caption = level >= 10
      ? `第 ${level} 阶段 · 最高阶段`
      : `第 ${level} 阶段 · ${Math.ceil((STAGE_MS - (runMs % STAGE_MS)) / 1000)} 秒后加速`;
  } else if (duration > 0) {
    caption = `固定难度 · 剩余 ${Math.max(0, Math.ceil(duration - runMs / 1000))} 秒`;
  } else {
    caption = '固定难度 · 不限时';
  }
  return { title, percent, caption };
}
