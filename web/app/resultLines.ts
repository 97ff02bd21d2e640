// The lines and the next-level action the result screen derives from a record. Pure.
// A game may write a line itself (its descriptor); the common rules cover the beat games.
import { sessionSummaryLine } from '../records/sessionScoring';
import type { SessionRecord } from '../records/trainingTypes';
import type { NextAction } from '../gameKit/gameDescriptor';
import { isRhythmTask, resultLinesOf } from './gameRegistry';
import { levelOf, sessionStars } from './levels';
import { endedEarlyText, isEndedEarly } from './roundEnd';
import { sessionTitle } from './taskCatalog';

export type { NextAction } from '../gameKit/gameDescriptor';

export function resultGameName(record: SessionRecord): string {
  return sessionTitle(record);
}

export function resultParams(record: SessionRecord): string {
  return resultLinesOf(record).params?.(record) ?? sessionSummaryLine(record);
}

export function resultStatusLine(record: SessionRecord): string | undefined {
  const own = resultLinesOf(record).status?.(record);
  // a game that tells how its run ended keeps its own line
  if (own !== undefined && typeof record.endReason === 'string') return own;
  const level = levelOf(record);
  if (isEndedEarly(record)) return level !== undefined ? `第 ${level} 关 · ${endedEarlyText(record)}` : endedEarlyText(record);
  if (own !== undefined) return own;
  if (level !== undefined) {
    const starred = (sessionStars(record) ?? 0) >= 1;
    const outcome = !starred ? '再挑战一次' : level >= 10 ? '全部通关' : '过关';
    return `第 ${level} 关 · ${outcome}`;
  }
  return undefined;
}

export function resultNextAction(record: SessionRecord, saveFailed: boolean): NextAction | undefined {
  if (saveFailed || isEndedEarly(record)) return undefined;
  const own = resultLinesOf(record).next?.(record);
  if (own) return own;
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
