// The drive round's record, built by the training host from what the game hands back.
import type { RhythmTrial, SessionRecord } from '../../records/trainingTypes';
import type { DriveSettings } from './driveSettings';
import { driveSummary } from './driveSummary';
import type { DriveRunStats } from './RhythmDriveGame';

/** The drive record, its fields in their stored order; its length is the game's own elapsed time. */
export function buildDriveRecord(
  participantId: string,
  trials: RhythmTrial[],
  startedAt: string,
  driveConfig: DriveSettings,
  run: DriveRunStats,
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
