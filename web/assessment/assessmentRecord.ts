// The assessment's session record and the test that decides where a stored
// record is treated as an assessment.
import type { SessionRecord } from '../records/trainingTypes';
import {
  ASSESSMENT_TIMELINE_MS, assessmentProtocol, assessmentProtocolVersion, isAdmissibleTap, isAssessmentInputMode,
  isFiniteNumber, isObject, isProtocolIntact, type AssessmentStatus, type RhythmAssessmentData,
} from './assessmentProtocol';
import { scoreAssessment } from './assessmentScoring';

export const INVALID_START_MESSAGE = '节拍评估开始时间无效';

export interface AssessmentRecord extends SessionRecord {
  timingToleranceMs: number;
  rhythmAssessment: RhythmAssessmentData;
}

function parseTime(value: unknown): number {
  return typeof value === 'string' || typeof value === 'number' ? new Date(value).getTime() : NaN;
}

export function buildAssessmentRecord(
  participantId: string, data: RhythmAssessmentData, startedAt: string, endedAt?: string,
): AssessmentRecord {
  const elapsed = isFiniteNumber(data.elapsedMs) ? Math.min(ASSESSMENT_TIMELINE_MS, Math.max(0, data.elapsedMs)) : 0;
  const start = parseTime(startedAt);
  if (!Number.isFinite(start)) throw new Error(INVALID_START_MESSAGE);
  const status: AssessmentStatus =
    data.status === 'completed' && elapsed === ASSESSMENT_TIMELINE_MS ? 'completed' : 'interrupted';
  const taps = Array.isArray(data.taps) ? data.taps : [];
  const cleaned: RhythmAssessmentData = {
    ...data,
    elapsedMs: elapsed,
    status,
    expectedAtMs: Array.isArray(data.expectedAtMs) ? [...data.expectedAtMs] : data.expectedAtMs,
    taps: taps.filter((tap) => isAdmissibleTap(tap, elapsed)).map((tap) => ({ ...tap })),
  };
  const score = scoreAssessment(cleaned);
  const end = endedAt === undefined ? NaN : parseTime(endedAt);
  return {
    id: `rhythm-assessment-${encodeURIComponent(participantId)}-${Math.round(start)}`,
    participantId,
    task: 'rhythm',
    protocolVersion: assessmentProtocolVersion,
    mode: 'assessment',
    bpm: assessmentProtocol.bpm,
    configuredDurationSeconds: assessmentProtocol.durationSeconds,
    timingToleranceMs: assessmentProtocol.targetWindowMs,
    startedAt: new Date(start).toISOString(),
    endedAt: new Date(Number.isFinite(end) ? end : start + elapsed).toISOString(),
    durationSeconds: elapsed / 1000,
    rhythmAssessment: cleaned,
    trials: score.trials.map((trial) => ({ ...trial, answeredAt: new Date(start + trial.tapAtMs).toISOString() })),
  };
}

export function isValidAssessmentRecord(value: unknown): value is AssessmentRecord {
  if (!isObject(value)) return false;
  if (value.task !== 'rhythm' || value.protocolVersion !== assessmentProtocolVersion || value.mode !== 'assessment') {
    return false;
  }
  const data = value.rhythmAssessment;
  if (!isObject(data) || !isProtocolIntact(data)) return false;
  const strings = [value.id, value.participantId, value.startedAt, value.endedAt];
  if (!strings.every((s) => typeof s === 'string')) return false;
  if (!isFiniteNumber(value.durationSeconds) || value.durationSeconds < 0) return false;
  if (!isFiniteNumber(data.elapsedMs) || data.elapsedMs < 0) return false;
  if (data.status !== 'completed' && data.status !== 'interrupted') return false;
  if (!isAssessmentInputMode(data.inputMode)) return false;
  return Array.isArray(data.taps) && Array.isArray(value.trials);
}
