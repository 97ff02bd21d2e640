// Choices of the drive setup screens on the working settings, their texts,
// and the still road of the preview.
import {
  drivePreset, driveIsRapidChallenge, driveTaskOf, driveTravelMs, normalizeDriveSettings, randomDriveSeed,
  type DriveSettings, type DriveTask,
} from './driveSettings';
import type { DriveTarget } from './driveRoute';
import type { DriveSnapshot } from './driveSession';

export const driveDurations = [60, 90, 120, 0];

export function driveDurationLabel(seconds: number): string {
  return seconds === 0 ? '不限时' : `${seconds} 秒`;
}

const taskTexts: Record<DriveTask, { headline: string; intro: string; rapidIntro: string }> = {
  free: {
    headline: '收集金币，避开路障',
    intro: '看准车道，收集金币并避开路障。',
    rapidIntro: '路况会突然出现。看清金币和路障，马上判断是否换道。',
  },
  rhythm: {
    headline: '看准路线，按拍换道',
    intro: '在指定鼓点换道，提前进入正确车道也需要等到下一组拍点。',
    rapidIntro: '看到路况后判断保持或换道，需要换道时踩准鼓点。',
  },
  reaction: {
    headline: '看到方向提示，尽快换道',
    intro: '方向提示出现前保持车道，看到后完成换道。只统计提示后的有效反应。',
    rapidIntro: '看到箭头后判断保持或换道，需要换道时在 300 毫秒内拍击。',
  },
};

export function driveTaskTexts(settings: DriveSettings): { headline: string; intro: string } {
  const texts = taskTexts[driveTaskOf(settings)];
  return { headline: texts.headline, intro: driveIsRapidChallenge(settings) ? texts.rapidIntro : texts.intro };
}

/** A task choice resets the ramp and gives an unlimited run a time limit. */
export function chooseDriveTask(settings: DriveSettings, task: DriveTask): DriveSettings {
  return { ...settings, task, progression: 'fixed', durationSeconds: settings.durationSeconds === 0 ? 60 : settings.durationSeconds };
}

export function chooseDriveDifficulty(settings: DriveSettings, difficulty: number): DriveSettings {
  return drivePreset(difficulty, settings);
}

/** The beat entry: rounded and limited, an emptied field reads as 0. */
export function chooseDriveBpm(settings: DriveSettings, text: string): DriveSettings {
  return normalizeDriveSettings({ ...settings, bpm: Number(text) });
}

export function newDriveRoute(settings: DriveSettings, random: () => number = Math.random): DriveSettings {
  return { ...settings, seed: randomDriveSeed(random), route: 'random' };
}

export function drivePreviewSnapshot(settings: DriveSettings): DriveSnapshot {
  const travel = driveTravelMs(settings);
  const task = driveTaskOf(settings);
  const dual = settings.mode === 'dual';
  const targets: DriveTarget[] = [{ id: 'preview-0', arrivalMs: 0.29 * travel, car: 0, lane: 1, kind: 'coin', simultaneous: false }];
  if (task !== 'reaction' || dual) {
    targets.push({
      id: 'preview-1',
      arrivalMs: 0.58 * travel,
      car: dual ? 1 : 0,
      lane: 0,
      kind: task === 'reaction' ? 'coin' : 'barrier',
      simultaneous: false,
    });
  }
  return { elapsedMs: 0, lanes: [0, 0], targets, trials: [], resolved: [] };
}
