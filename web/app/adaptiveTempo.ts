import type { SessionRecord } from '../records/trainingTypes';
import { isAssessmentRecord } from '../records/assessmentRecords';
import { levelOf, sessionAccuracy } from './levels';
import { isEndedEarly } from './roundEnd';

export interface TempoSuggestion {
  bpm: number;
  level: number;
  text: string;
}

const step = 6;
const slowest = 40;
const fastest = 120;

/** Smart tempo: the next free round's tempo and start level from the last two free rounds. */
export function adaptiveTempo(records: SessionRecord[], task: string, bpm: number, level: number): TempoSuggestion | null {
  const recent = records
    .filter((r) => r.task === task && levelOf(r) === undefined && !isAssessmentRecord(r) && !isEndedEarly(r))
    .sort((a, b) => (a.startedAt === b.startedAt ? 0 : a.startedAt < b.startedAt ? 1 : -1))
    .slice(0, 2)
    .map(sessionAccuracy);
  if (recent.length === 0) return null;
  if (recent.length === 2 && recent.every((a) => a >= 85)) {
    if (bpm + step <= fastest) return { bpm: bpm + step, level, text: `上两次都在 85% 以上，提速到 ${bpm + step} BPM` };
    if (level < 3) return { bpm, level: level + 1, text: '速度已到上限，难度提高一档' };
    return null;
  }
  if (recent[0] < 60) {
    if (bpm - step >= slowest) return { bpm: bpm - step, level, text: `上次低于 60%，放慢到 ${bpm - step} BPM` };
    if (level > 1) return { bpm, level: level - 1, text: '速度已最慢，难度降低一档' };
  }
  return null;
}
