import type { SessionRecord } from './trainingTypes';

export const assessmentProtocolVersion = 'rhythm-assessment-v1';

/** A record of the beat assessment; progress figures skip these. */
export function isAssessmentRecord(record: Pick<SessionRecord, 'task'> & { protocolVersion?: unknown }): boolean {
  return record.task === 'rhythm' && record.protocolVersion === assessmentProtocolVersion;
}

/** The loose test (task and protocol only); the stricter validity test belongs to the assessment. */
export const isAssessmentRecordLoose = isAssessmentRecord;
