// Whether a round ran its planned length. A round the user ended before that
// is kept with what was played, but earns no stars, pass, unlock, personal
// record or leaderboard place: two taps and a quit prove nothing about a level.
import type { SessionRecord } from '../records/trainingTypes';

/**
 * Decided when the round is saved, on its played length (pauses already taken
 * off). A game that says how its run ended (the drive) is believed; a round
 * without a planned length cannot end early.
 */
export function ranShort(record: SessionRecord): boolean {
  if (typeof record.endReason === 'string') return record.endReason === 'stopped';
  const planned = record.configuredDurationSeconds;
  return typeof planned === 'number' && planned > 0 && typeof record.durationSeconds === 'number' && record.durationSeconds < planned;
}

export function isEndedEarly(record: SessionRecord): boolean {
  return record.endedEarly === true;
}

/** What an ended-early round's result says about it, with what was played. */
export function endedEarlyText(record: SessionRecord): string {
  const played = Math.round(typeof record.durationSeconds === 'number' ? record.durationSeconds : 0);
  const planned = record.configuredDurationSeconds;
  const length = typeof planned === 'number' && planned > 0 ? `练了 ${played} 秒（本轮 ${planned} 秒）` : `练了 ${played} 秒`;
  return `提前结束 · ${length}，不计星级、过关和纪录`;
}
