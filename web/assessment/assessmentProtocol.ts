// The frozen protocol of the beat assessment and the checks every stored run
// must pass before its taps are scored.
import type { Transport } from '../engine/wristTap';

export { assessmentProtocolVersion } from '../records/assessmentRecords';

export const assessmentProtocol = Object.freeze({
  bpm: 54,
  durationSeconds: 60,
  targetWindowMs: 100,
  targetCount: 54,
} as const);

export const ASSESSMENT_TIMELINE_MS = assessmentProtocol.durationSeconds * 1000;
/** Beat interval; never rounded. */
export const ASSESSMENT_BEAT_MS = 60_000 / assessmentProtocol.bpm;
/** Wrist taps whose delivery latency reached this are not trusted. */
export const UNTRUSTED_LATENCY_MS = 250;
export const TIMING_EPSILON_MS = 0.0000001;

export type AssessmentInputMode = 'keyboard' | 'screen' | 'wrist';
export type AssessmentStatus = 'completed' | 'interrupted';

export interface AssessmentTap {
  atMs: number;
  source: AssessmentInputMode;
  latencyMs?: number;
  deviceId?: string;
  deviceName?: string;
  transport?: Transport;
  connectionInterrupted?: boolean;
}

export interface RhythmAssessmentData {
  bpm: number;
  durationSeconds: number;
  targetWindowMs: number;
  targetCount: number;
  elapsedMs: number;
  status: AssessmentStatus;
  inputMode: AssessmentInputMode;
  inputTransport?: Transport;
  inputDeviceId?: string;
  inputDeviceName?: string;
  taps: AssessmentTap[];
  expectedAtMs: number[];
  interruptionReason?: string;
}

const INPUT_MODES: readonly string[] = ['keyboard', 'screen', 'wrist'];

export function isAssessmentInputMode(value: unknown): value is AssessmentInputMode {
  return typeof value === 'string' && INPUT_MODES.includes(value);
}

export const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

export const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null;

/** Target k is due in the middle of its own beat slot. */
export function assessmentTargetTime(k: number): number {
  return (k + 0.5) * ASSESSMENT_BEAT_MS;
}

export function assessmentTargetTimes(): number[] {
  return Array.from({ length: assessmentProtocol.targetCount }, (_, k) => assessmentTargetTime(k));
}

export function isProtocolIntact(data: unknown): boolean {
  if (!isObject(data)) return false;
  if (data.bpm !== assessmentProtocol.bpm || data.durationSeconds !== assessmentProtocol.durationSeconds) return false;
  if (data.targetWindowMs !== assessmentProtocol.targetWindowMs) return false;
  if (data.targetCount !== assessmentProtocol.targetCount) return false;
  const expected = data.expectedAtMs;
  if (!Array.isArray(expected) || expected.length !== assessmentProtocol.targetCount) return false;
  return expected.every((t, k) => isFiniteNumber(t) && Math.abs(t - assessmentTargetTime(k)) <= TIMING_EPSILON_MS);
}

export function isAdmissibleTap(tap: unknown, elapsedMs: number): tap is AssessmentTap {
  if (!isObject(tap)) return false;
  const { atMs } = tap;
  if (!isFiniteNumber(atMs) || atMs < 0 || atMs >= ASSESSMENT_TIMELINE_MS || atMs > elapsedMs) return false;
  return isAssessmentInputMode(tap.source);
}

export function isTapTimingTrusted(tap: AssessmentTap): boolean {
  if (tap.connectionInterrupted === true) return false;
  const { latencyMs } = tap;
  if (latencyMs === undefined || latencyMs === null) return true;
  return isFiniteNumber(latencyMs) && latencyMs >= 0 && latencyMs < UNTRUSTED_LATENCY_MS;
}
