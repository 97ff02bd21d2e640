// Fields the root adds to a record when it saves it. Pure.
import { APP_VERSION } from '../lib/config';
import { roundTenths } from '../lib/numbers';
import type { SessionRecord } from '../records/trainingTypes';
import { correctThresholdMs } from '../engine/rhythmTiming';
import { BUTTON_LATENCY_MS } from '../engine/tapTime';
import { isAssessmentRecordLoose } from '../records/assessmentRecords';
import { isBeatTask } from './levels';
import { ranShort } from './roundEnd';

export interface SaveContext {
  /** The level-mode level of the round, when it was a level round. */
  rhythmLevel?: number;
  /** The engine's accumulated pause time in ms. */
  pausedTotalMs: number;
}

/** A beat-task training round: one of the eight beat tasks, not an assessment. */
export function isBeatTrainingRound(record: SessionRecord): boolean {
  return isBeatTask(record.task) && !isAssessmentRecordLoose(record);
}

/** A copy of the record with the save-time fields in place of any of the same name. */
export function withSaveTimeFields(record: SessionRecord, context: SaveContext): SessionRecord {
  const saved: SessionRecord = { ...record, recordKind: 'participant', appVersion: APP_VERSION };
  if (!isBeatTrainingRound(record)) return markEndedEarly(saved);
  saved.timingToleranceMs = correctThresholdMs(typeof record.startLevel === 'number' ? record.startLevel : 2);
  saved.buttonLatencyMs = BUTTON_LATENCY_MS;
  const paused = Math.round(context.pausedTotalMs);
  if (Number.isFinite(paused) && paused > 0) {
    saved.pausedDurationMs = paused;
    saved.durationSeconds = Math.max(0, roundTenths(record.durationSeconds - context.pausedTotalMs / 1000));
  }
  if (context.rhythmLevel !== undefined) saved.rhythmLevel = context.rhythmLevel;
  return markEndedEarly(saved);
}

function markEndedEarly(saved: SessionRecord): SessionRecord {
  if (!isAssessmentRecordLoose(saved) && ranShort(saved)) saved.endedEarly = true;
  return saved;
}
