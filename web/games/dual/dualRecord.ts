// The two-hand round's record: guided and notation rounds store their settings normalised.
import { DEFAULT_BPM } from '../../lib/tempo';
import type { RhythmTrial, SessionMode, SessionRecord } from '../../records/trainingTypes';
import { DEFAULT_DURATION_SECONDS, sessionEndFields } from '../../records/sessionRecords';
import { guidedScoredTrials, normalizeDualConfig, type DualRhythmConfig } from './dualRhythmConfig';

export function buildDualRecord(
  participantId: string,
  startedAt: string,
  trials: RhythmTrial[],
  mode: SessionMode | string,
  startLevel: number,
  bpm: number = DEFAULT_BPM,
  configuredDurationSeconds: number = DEFAULT_DURATION_SECONDS,
  dualConfig: DualRhythmConfig,
): SessionRecord {
  const guided = dualConfig.practiceMode === 'guided';
  const notation = !guided && dualConfig.mode === 'notation';
  const { endedAt, durationSeconds } = sessionEndFields(startedAt);
  return {
    id: crypto.randomUUID(),
    participantId,
    task: 'rhythmDual',
    protocolVersion: guided ? 'rhythm-dual-v4' : notation ? 'rhythm-dual-v3' : 'rhythm-dual-v2',
    bpm,
    configuredDurationSeconds,
    dualRhythmConfig: guided || notation ? normalizeDualConfig(dualConfig) : dualConfig,
    startedAt,
    endedAt,
    durationSeconds,
    trials: guided ? guidedScoredTrials(trials) : trials,
    mode,
    startLevel,
  };
}

