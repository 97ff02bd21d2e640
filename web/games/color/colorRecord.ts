// The colour round's record, built from what the game hands back.
import type { RhythmTrial, SessionRecord } from '../../records/trainingTypes';
import type { ColorSettings } from './colorModel';

export function buildColorRecord(
  participantId: string,
  startedAt: string,
  trials: RhythmTrial[],
  colorConfig: ColorSettings,
  bpm: number,
  configuredDurationSeconds: number,
  elapsedMs: number,
  colorSeed: number,
): SessionRecord {
  return {
    id: crypto.randomUUID(),
    participantId,
    task: 'rhythmColor',
    protocolVersion: 'rhythm-color-v4',
    bpm,
    configuredDurationSeconds,
    colorConfig,
    colorSeed,
    startedAt,
    endedAt: new Date().toISOString(),
    // The game's own clock, not the wall clock: pauses are not counted.
    durationSeconds: Math.round(elapsedMs / 1000),
    trials,
    mode: 'practice',
    startLevel: colorConfig.level,
  };
}
