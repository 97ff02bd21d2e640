// The stored shapes of training data. Records are plain JSON: games add
// fields of their own, so trials and records keep an open index.

// A stored trial is the engine's trial: one type for both.
import type { RhythmTrial } from '../engine/engineTypes';

export type { InputSource, RhythmTrial } from '../engine/engineTypes';

export type Gender = 'female' | 'male' | 'unspecified';

export interface Participant {
  id: string;
  accountId: string;
  name: string;
  birthDate?: string;
  gender: Gender | string;
  notes: string;
  archived: boolean;
  createdAt: string;
  updatedAt: string;
  [key: string]: unknown;
}


export type SessionMode = 'practice' | 'assessment';

export interface SessionRecord {
  id: string;
  participantId: string;
  task: string;
  protocolVersion: string;
  bpm?: number;
  configuredDurationSeconds?: number;
  startedAt: string;
  endedAt: string;
  durationSeconds: number;
  trials: RhythmTrial[];
  mode: SessionMode | string;
  startLevel?: number;
  rhythmLevel?: number;
  recordKind?: string;
  appVersion?: string;
  [key: string]: unknown;
}

/** The figures of a round of go and stop cues, as the stored metrics of such a round carry them. */
export interface CueSummary {
  completed: number;
  correct: number;
  accuracy: number;
  goCount: number;
  stopCount: number;
  goAccuracy: number;
  stopAccuracy: number;
  omissions: number;
  falseAlarms: number;
  bestStreak: number;
  reactionMs: number;
  timingMs: number;
  reactionCount: number;
  timingCount: number;
  prematureCount: number;
  validReactionCount: number;
  leftAccuracy: number;
  rightAccuracy: number;
  leftCount: number;
  rightCount: number;
  passed: boolean;
}

/** The scored summary of a session; which fields are present depends on its task. */
export interface SessionMetrics extends Partial<Omit<CueSummary, 'completed' | 'correct' | 'accuracy' | 'omissions'>> {
  completed: number;
  correct: number;
  accuracy: number;
  medianReactionTime: number;
  timingSdMs?: number;
  meanTimingError?: number;
  congruentAccuracy?: number;
  incongruentAccuracy?: number;
  commissions?: number;
  omissions?: number;
}

/** One account's data, or the merged data of several. Field order is the stored order. */
export interface TrainingData {
  participants: Participant[];
  quickExperiences: unknown[];
  sessions: SessionRecord[];
  fullAssessments: Record<string, unknown>[];
  fullAssessmentDrafts: Record<string, unknown>[];
  neckProfiles: Record<string, unknown>[];
  neckSessions: Record<string, unknown>[];
}

export function emptyTrainingData(): TrainingData {
  return {
    participants: [],
    quickExperiences: [],
    sessions: [],
    fullAssessments: [],
    fullAssessmentDrafts: [],
    neckProfiles: [],
    neckSessions: [],
  };
}
