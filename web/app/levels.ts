import { percentCorrect } from '../records/sessionScoring';
import type { SessionRecord } from '../records/trainingTypes';
import { isAssessmentRecord } from '../records/assessmentRecords';
import { beatTasks, earnsStars, isBeatTask } from './gameRegistry';
import { isEndedEarly } from './roundEnd';

export { beatTasks, isBeatTask };

export interface LevelRow {
  n: number;
  bpm: number;
  difficulty: 1 | 2 | 3;
  seconds: number;
}

export const levelTable: LevelRow[] = [
  { n: 1, bpm: 54, difficulty: 1, seconds: 30 },
  { n: 2, bpm: 60, difficulty: 1, seconds: 30 },
  { n: 3, bpm: 66, difficulty: 1, seconds: 45 },
  { n: 4, bpm: 54, difficulty: 2, seconds: 45 },
  { n: 5, bpm: 66, difficulty: 2, seconds: 45 },
  { n: 6, bpm: 72, difficulty: 2, seconds: 60 },
  { n: 7, bpm: 84, difficulty: 2, seconds: 60 },
  { n: 8, bpm: 72, difficulty: 3, seconds: 60 },
  { n: 9, bpm: 84, difficulty: 3, seconds: 60 },
  { n: 10, bpm: 96, difficulty: 3, seconds: 60 },
];

export const difficultyNames: Record<1 | 2 | 3, string> = { 1: '初级', 2: '中级', 3: '高级' };

export interface LevelProgress {
  stars: number[];
  unlocked: number;
  total: number;
}

export function sessionAccuracy(record: Pick<SessionRecord, 'trials'>): number {
  return percentCorrect(Array.isArray(record.trials) ? record.trials : []);
}

export function starsForAccuracy(accuracy: number): number {
  if (accuracy >= 90) return 3;
  if (accuracy >= 75) return 2;
  if (accuracy >= 60) return 1;
  return 0;
}

/** Stars of one round; null for rounds that earn none. */
export function sessionStars(record: SessionRecord): number | null {
  if (!earnsStars(record.task)) return null;
  if (isAssessmentRecord(record) || isEndedEarly(record)) return null;
  return starsForAccuracy(sessionAccuracy(record));
}

/** A round played in level mode carries its level; 0 or none is a free round. */
export function levelOf(record: SessionRecord): number | undefined {
  return typeof record.rhythmLevel === 'number' && record.rhythmLevel !== 0 ? record.rhythmLevel : undefined;
}

/** The level map of the records' best stars; `base`: stars earned before them (levels 1 to 10). */
export function levelProgress(records: readonly SessionRecord[], task: string, base?: readonly number[]): LevelProgress {
  const stars = Array.from({ length: 10 }, (_, i) => base?.[i] ?? 0);
  for (const record of records) {
    const level = record.task === task && !isEndedEarly(record) ? levelOf(record) : undefined;
    if (level === undefined || !Number.isInteger(level) || level < 1 || level > 10) continue;
    stars[level - 1] = Math.max(stars[level - 1], starsForAccuracy(sessionAccuracy(record)));
  }
  return progressOfStars(stars);
}

/** The level map of each level's best stars (levels 1 to 10). */
export function progressOfStars(stars: number[]): LevelProgress {
  let unlocked = 1;
  while (unlocked < 10 && stars[unlocked - 1] > 0) unlocked += 1;
  return { stars, unlocked, total: stars.reduce((a, b) => a + b, 0) };
}
