// How the root picks the settings of the next round: starting a task from the
// home view, starting a level, replaying a record. Pure.
import type { SessionRecord } from '../records/trainingTypes';
import { adaptiveTempo } from './adaptiveTempo';
import { isAssessmentRecordLoose } from '../records/assessmentRecords';
import { isBeatTask, levelOf, levelTable } from './levels';
import { descriptorOf } from './gameRegistry';

export const DEFAULT_START_LEVEL = 2;

export interface TaskStart {
  bpm: number;
  level: number;
  hint: string;
}

/** The newest free round of the task: no level-mode level, not an assessment. */
export function latestFreeSession(sessions: SessionRecord[], task: string): SessionRecord | undefined {
  let latest: SessionRecord | undefined;
  for (const record of sessions) {
    if (record.task !== task || levelOf(record) !== undefined || isAssessmentRecordLoose(record)) continue;
    if (!latest || record.startedAt > latest.startedAt) latest = record;
  }
  return latest;
}

/**
 * Tempo, start level and hint for a task opened from the home view: from the
 * latest free round of that task, adjusted by smart tempo when it is on.
 * Without a free round or a suggestion the tempo stays and the level is 2.
 */
export function taskStart(sessions: SessionRecord[], task: string, currentBpm: number, smartTempo: boolean): TaskStart {
  if (!isBeatTask(task)) return { bpm: currentBpm, level: DEFAULT_START_LEVEL, hint: '' };
  const latest = latestFreeSession(sessions, task);
  const baseBpm = latest && typeof latest.bpm === 'number' && latest.bpm !== 0 ? latest.bpm : currentBpm;
  const baseLevel = typeof latest?.startLevel === 'number' ? latest.startLevel : DEFAULT_START_LEVEL;
  const suggestion = smartTempo ? adaptiveTempo(sessions, task, baseBpm, baseLevel) : null;
  if (!latest && !suggestion) return { bpm: currentBpm, level: DEFAULT_START_LEVEL, hint: '' };
  return {
    bpm: suggestion?.bpm ?? baseBpm,
    level: suggestion?.level ?? baseLevel,
    hint: suggestion?.text ?? '',
  };
}

export interface LevelStart {
  rhythmBpm: number;
  level: number;
  rhythmDuration: number;
  rhythmLevel: number;
}

/** The round settings of level n of the level table, or nothing outside 1..10. */
export function levelStart(n: number): LevelStart | undefined {
  const row = levelTable.find((entry) => entry.n === n);
  return row && { rhythmBpm: row.bpm, level: row.difficulty, rhythmDuration: row.seconds, rhythmLevel: row.n };
}

export interface ReplaySettings {
  task: string;
  level: number;
  rhythmLevel?: number;
  rhythmBpm?: number;
  rhythmDuration?: number;
}

/**
 * What a replay of a record sets, beyond the colour and drive settings the
 * root copies itself. A level-mode round replayed as it was takes its level's
 * own tempo, difficulty and length: keeping the current tempo under the
 * record's level would store a round that never was that level.
 */
export function replaySettings(record: SessionRecord, adjust: boolean): ReplaySettings {
  const settings: ReplaySettings = {
    task: record.task,
    level: typeof record.startLevel === 'number' ? record.startLevel : DEFAULT_START_LEVEL,
  };
  const row = adjust ? undefined : levelStart(levelOf(record) ?? 0);
  if (row) {
    settings.level = row.level;
    settings.rhythmBpm = row.rhythmBpm;
    settings.rhythmDuration = row.rhythmDuration;
    settings.rhythmLevel = row.rhythmLevel;
  }
  if (descriptorOf(record.task)?.replaysTempo) {
    if (typeof record.bpm === 'number') settings.rhythmBpm = record.bpm;
    if (typeof record.configuredDurationSeconds === 'number') settings.rhythmDuration = record.configuredDurationSeconds;
  }
  return settings;
}
