// Turns what a game hands back into the session record the root saves. Pure
// but for the builders' clock and random id.
import {
  buildBasketballRecord,
  buildCannonRecord,
  buildContinueRecord,
  buildDrumRecord,
  buildFruitRecord,
  buildPaintballRecord,
  buildRhythmRecord,
  buildSoccerRecord,
} from '../frame/sessionRecords';
import type { RhythmTrial, SessionRecord } from '../frame/trainingTypes';
import { driveSummary } from '../games/drive/driveSummary';
import type { DriveRunSummary, DriveSettings } from './gameProps';

export const engineRecordBuilders: Readonly<Record<string, typeof buildRhythmRecord>> = {
  rhythm: buildRhythmRecord,
  rhythmContinue: buildContinueRecord,
  rhythmFruit: buildFruitRecord,
  rhythmDrum: buildDrumRecord,
  rhythmBasketball: buildBasketballRecord,
  rhythmSoccer: buildSoccerRecord,
  rhythmCannon: buildCannonRecord,
  rhythmPaintball: buildPaintballRecord,
};

/** Properties an engine game gets beyond the common ones. */
export function engineGameExtras(task: string, effectsVolume: number): { effectsVolume?: number; sport?: 'basketball' | 'soccer'; scene?: 'cannon' | 'paintball' } {
  switch (task) {
    case 'rhythmDrum':
      return { effectsVolume };
    case 'rhythmBasketball':
      return { sport: 'basketball' };
    case 'rhythmSoccer':
      return { sport: 'soccer' };
    case 'rhythmCannon':
      return { scene: 'cannon', effectsVolume };
    case 'rhythmPaintball':
      return { scene: 'paintball', effectsVolume };
    default:
      return {};
  }
}

/** The drive record, its fields in their stored order; its length is the game's own elapsed time. */
export function buildDriveRecord(
  participantId: string,
  trials: RhythmTrial[],
  startedAt: string,
  driveConfig: DriveSettings,
  run: DriveRunSummary,
  now: Date = new Date(),
): SessionRecord {
  const summary = driveSummary(trials);
  return {
    id: crypto.randomUUID(),
    participantId,
    task: 'rhythmDrive',
    protocolVersion: 'rhythm-drive-v2',
    driveConfig,
    startedAt,
    endedAt: now.toISOString(),
    durationSeconds: run.elapsedMs / 1000,
    configuredDurationSeconds: driveConfig.durationSeconds,
    trials,
    coins: summary.coins,
    collisions: summary.collisions,
    totalTaps: run.totalTaps,
    distance: run.distance,
    maxLevel: run.maxLevel,
    endReason: run.endReason,
    mode: 'practice',
    startLevel: driveConfig.difficulty,
  };
}
