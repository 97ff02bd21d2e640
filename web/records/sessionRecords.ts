import { guidedScoredTrials, normalizeDualConfig, type DualRhythmConfig } from '../games/dual/dualRhythmConfig';
import type { ColorSettings } from '../games/color/colorModel';
import type { RhythmTrial, SessionMode, SessionRecord } from './trainingTypes';

const defaultBpm = 54;
const defaultDurationSeconds = 60;

/** `endedAt` now and the wall-clock length since `startedAt` in tenths of a second. */
export function sessionEndFields(startedAt: string): { endedAt: string; durationSeconds: number } {
  const end = new Date();
  const elapsedMs = end.getTime() - Date.parse(startedAt);
  return { endedAt: end.toISOString(), durationSeconds: Math.round(elapsedMs / 100) / 10 };
}

type BeatBuilder = (
  participantId: string,
  startedAt: string,
  trials: RhythmTrial[],
  mode: SessionMode | string,
  startLevel: number,
  bpm?: number,
  configuredDurationSeconds?: number,
) => SessionRecord;

function beatBuilder(task: string, protocolVersion: string): BeatBuilder {
  return (participantId, startedAt, trials, mode, startLevel, bpm = defaultBpm, configuredDurationSeconds = defaultDurationSeconds) => {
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

export const buildRhythmRecord = beatBuilder('rhythm', 'rhythm-v2');
export const buildContinueRecord = beatBuilder('rhythmContinue', 'rhythm-continue-v1');
export const buildFruitRecord = beatBuilder('rhythmFruit', 'rhythm-fruit-v1');
export const buildDrumRecord = beatBuilder('rhythmDrum', 'rhythm-drum-v1');
export const buildBasketballRecord = beatBuilder('rhythmBasketball', 'rhythm-basketball-v1');
export const buildSoccerRecord = beatBuilder('rhythmSoccer', 'rhythm-soccer-v1');
export const buildCannonRecord = beatBuilder('rhythmCannon', 'rhythm-cannon-v1');
export const buildPaintballRecord = beatBuilder('rhythmPaintball', 'rhythm-paintball-v1');

export function buildDualRecord(
  participantId: string,
  startedAt: string,
  trials: RhythmTrial[],
  mode: SessionMode | string,
  startLevel: number,
  bpm: number = defaultBpm,
  configuredDurationSeconds: number = defaultDurationSeconds,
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
