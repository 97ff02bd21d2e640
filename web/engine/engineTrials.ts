// Building the trial records of answered and missed beats.
import type { EngineHit, RhythmTrial } from './engineTypes';
import type { TapMeta } from './wristTap';

export function newTrialId(): string {
  const c = globalThis.crypto;
  if (c && typeof c.randomUUID === 'function') return c.randomUUID();
  const hex = Array.from({ length: 32 }, () => Math.floor(Math.random() * 16).toString(16));
  hex[12] = '4';
  hex[16] = ((parseInt(hex[16], 16) & 0x3) | 0x8).toString(16);
  const h = hex.join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

export function answeredTrial(
  hit: EngineHit, correctThreshold: number, timeGiven: boolean, meta: TapMeta | undefined, answeredAt: string,
): RhythmTrial {
  const trial: RhythmTrial = {
    id: newTrialId(),
    expectedAtMs: Math.round(hit.expectedAt),
    tapAtMs: Math.round(hit.tapAt),
    timingErrorMs: hit.error,
    correct: hit.absError <= correctThreshold,
    reactionTimeMs: hit.absError,
    answeredAt,
    inputSource: meta?.inputSource ?? (timeGiven ? 'keyboard' : 'screen'),
  };
  if (meta?.inputLatencyMs !== undefined) trial.inputLatencyMs = meta.inputLatencyMs;
  if (meta?.inputDeviceName !== undefined) trial.inputDeviceName = meta.inputDeviceName;
  if (meta?.inputConnectionInterrupted !== undefined) trial.inputConnectionInterrupted = meta.inputConnectionInterrupted;
  return trial;
}

export function missedTrial(expectedAt: number, intervalMs: number, answeredAt: string): RhythmTrial {
  const half = Math.round(intervalMs / 2);
  return {
    id: newTrialId(),
    expectedAtMs: Math.round(expectedAt),
    tapAtMs: Math.round(expectedAt + intervalMs / 2),
    timingErrorMs: half,
    correct: false,
    reactionTimeMs: half,
    answeredAt,
    inputSource: 'none',
  };
}
