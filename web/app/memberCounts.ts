// How many rounds each participant has trained: the count home shows (beat
// games, assessments aside), from the sessions once they are read, or before
// that from the account's summaries, which keep the same count.
import { isAssessmentRecordLoose } from '../records/assessmentRecords';
import type { SessionRecord } from '../records/trainingTypes';
import type { SummaryFigures } from '../host/trainingSummary';
import { isRhythmTaskOrLegacy } from './gameRegistry';

export type MemberCounts = ReadonlyMap<string, number>;

export function memberCountsOfSessions(sessions: readonly SessionRecord[]): MemberCounts {
  const counts = new Map<string, number>();
  for (const s of sessions) {
    if (isRhythmTaskOrLegacy(s.task) && !isAssessmentRecordLoose(s)) counts.set(s.participantId, (counts.get(s.participantId) ?? 0) + 1);
  }
  return counts;
}

export function memberCountsOfSummaries(figures: ReadonlyMap<string, SummaryFigures>): MemberCounts {
  return new Map([...figures].map(([id, { rounds }]) => [id, rounds]));
}
