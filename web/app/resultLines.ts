import { driveTaskTitle, type DriveSettingsLike } from '../games/drive/driveSettings';
// The lines and the next-level action the result screen derives from a record. Pure.
import { isRhythmTask, sessionSummaryLine } from '../frame/sessionScoring';
import type { SessionRecord } from '../frame/trainingTypes';
import type { ColorSettings } from '../games/color/colorModel';
import { colorSummary } from '../games/color/colorSummary';
import type { ColorTrialFields } from '../games/color/colorSummary';
import { levelOf, sessionStars } from './levels';
import { sessionTitle, taskTitle } from './taskCatalog';

export type NextAction = { kind: 'colorLevel'; label: string } | { kind: 'rhythmLevel'; label: string; level: number };

function isGuidedDual(record: SessionRecord): boolean {
  const config = record.dualRhythmConfig as { practiceMode?: unknown } | undefined;
  return record.task === 'rhythmDual' && config?.practiceMode === 'guided';
}

function colorConfigOf(record: SessionRecord): ColorSettings | undefined {
  const config = record.colorConfig;
  return typeof config === 'object' && config !== null ? (config as ColorSettings) : undefined;
}

const isLevel = (value: unknown): value is number => typeof value === 'number' && Number.isInteger(value) && value >= 1 && value <= 10;

/** The level a colour round was played at: its start level, else (older records) the level of its settings, else 1. */
export function colorRecordLevel(record: SessionRecord): number {
  if (isLevel(record.startLevel)) return record.startLevel;
  const configured = colorConfigOf(record)?.level;
  return isLevel(configured) ? configured : 1;
}

function colorChallenge(record: SessionRecord): { passed: boolean; level: number } | undefined {
  const config = colorConfigOf(record);
  if (record.task !== 'rhythmColor' || config?.play !== 'challenge') return undefined;
  const trials = (Array.isArray(record.trials) ? record.trials : []) as ColorTrialFields[];
  return { passed: colorSummary(trials, config).passed, level: colorRecordLevel(record) };
}

export function resultGameName(record: SessionRecord): string {
  return sessionTitle(record);
}

/** The drive game names its tasks itself, from the record's settings. */
function driveTitle(record: SessionRecord): string {
  const config = (record as { driveConfig?: unknown }).driveConfig;
  return config && typeof config === 'object' ? driveTaskTitle(config as DriveSettingsLike) : taskTitle(record.task);
}

export function resultParams(record: SessionRecord): string {
  const seconds = Math.round(record.durationSeconds);
  if (isGuidedDual(record)) return `分段练习 · 实际 ${seconds} 秒 · ${record.bpm ?? 54} BPM`;
  if (record.task === 'rhythmDrive') return `${driveTitle(record)} · ${seconds} 秒`;
  return sessionSummaryLine(record);
}

export function resultStatusLine(record: SessionRecord): string | undefined {
  const challenge = colorChallenge(record);
  if (challenge) {
    const outcome = !challenge.passed ? '再练一次' : challenge.level >= 10 ? '全部关卡完成' : '闯关通过';
    return `第 ${challenge.level} 关 · ${outcome}`;
  }
  if (record.task === 'rhythmDrive') {
    if (record.endReason === 'collisions') return '累计 3 次碰撞，本轮结束';
    if (record.endReason === 'completed') return '本局时间已完成';
    return '主动结束，成绩已记录';
  }
  if (isGuidedDual(record)) return '只统计你练习的部分';
  const level = levelOf(record);
  if (level !== undefined) {
    const starred = (sessionStars(record) ?? 0) >= 1;
    const outcome = !starred ? '再挑战一次' : level >= 10 ? '全部通关' : '过关';
    return `第 ${level} 关 · ${outcome}`;
  }
  return undefined;
}

export function resultNextAction(record: SessionRecord, saveFailed: boolean): NextAction | undefined {
  if (saveFailed) return undefined;
  const challenge = colorChallenge(record);
  if (challenge?.passed && challenge.level < 10) return { kind: 'colorLevel', label: `进入第 ${challenge.level + 1} 关` };
  const level = levelOf(record);
  if (level !== undefined && level < 10 && (sessionStars(record) ?? 0) >= 1) {
    return { kind: 'rhythmLevel', label: `下一关 · 第 ${level + 1} 关`, level: level + 1 };
  }
  return undefined;
}

/** Replay and adjust are offered for the tasks of this program only. */
export function canReplay(record: SessionRecord): boolean {
  return isRhythmTask(record.task);
}
