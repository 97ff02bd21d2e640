// The common record of a beat round; games with fields of their own build theirs beside their code.
import { DEFAULT_BPM } from '../lib/tempo';
import type { RhythmTrial, SessionMode, SessionRecord } from './trainingTypes';

export const DEFAULT_DURATION_SECONDS = 60;

/** `endedAt` now and the wall-clock length since `startedAt` in tenths of a second. */
export function sessionEndFields(startedAt: string): { endedAt: string; durationSeconds: number } {
  const end = new Date();
  const elapsedMs = end.getTime() - Date.parse(startedAt);
  return { endedAt: end.toISOString(), durationSeconds: Math.round(elapsedMs / 100) / 10 };
}

export type BeatBuilder = (
  participantId: string,
  startedAt: string,
  trials: RhythmTrial[],
  mode: SessionMode | string,
  startLevel: number,
  bpm?: number,
  configuredDurationSeconds?: number,
) => SessionRecord;

export function beatBuilder(task: string, protocolVersion: string): BeatBuilder {
  return (participantId, startedAt, trials, mode, startLevel, bpm = DEFAULT_BPM, configuredDurationSeconds = DEFAULT_DURATION_SECONDS) => {
    const { endedAt, durationSeconds } = sessionEndFields(startedAt);
    return {
      id: crypto.randomUUID(),
      participantId,
      task,
      protocolVersion,
      bpm,
      configuredDurationSeconds,
      startedAt,
      endedAt,
      durationSeconds,
      trials,
      mode,
      startLevel,
    };
  };
}
