// Reading the newest parts of the visible accounts' logs, widened back until
// a reader has what it needs, and ordered as the whole history orders them.
import { widenLogWindow, type LogWindow, type WindowQuery } from '../records/logWindow';
import { sortNewestFirst } from '../records/trainingDataShape';
import type { SessionRecord } from '../records/trainingTypes';
import { isRhythmTaskOrLegacy } from './gameRegistry';

export interface WindowSource {
  /** The accounts whose data the user sees, in the order the whole read merges them. */
  accountIds: readonly string[];
  /** True when the whole read merges accounts (and so sorts their sessions by start). */
  merged: boolean;
  now: Date;
}

/** The same span reaching twice as far back from now. */
const doubled = (since: number, now: Date) => now.getTime() - 2 * (now.getTime() - since);

/** The windows' records as the whole history orders them, beat-game rounds only. */
export function inHistoryOrder(windows: readonly LogWindow[], merged: boolean): SessionRecord[] {
  const all = windows.flatMap((w) => w.sessions);
  return (merged ? sortNewestFirst(all, 'startedAt') : all).filter((s) => isRhythmTaskOrLegacy(s.task));
}

const wholeLogs = (windows: readonly LogWindow[]) => windows.every((w) => w.fromByte === 0);

/**
 * Widens every account's window (a window from `since` on, or its earliest
 * cached start) until `enough` says the records suffice or the logs were read
 * whole. Nothing when a host summary cannot answer.
 */
export async function readUntil(
  source: WindowSource,
  since: number,
  floors: readonly number[],
  query: WindowQuery,
  enough: (records: SessionRecord[], since: number) => boolean,
): Promise<{ windows: LogWindow[]; records: SessionRecord[] } | undefined> {
  let windows: Array<LogWindow | undefined> = source.accountIds.map(() => undefined);
  for (;;) {
    const wider = await Promise.all(
      source.accountIds.map((id, i) => widenLogWindow(id, Math.min(since, floors[i]), query, windows[i])),
    );
    if (wider.some((w) => w === undefined)) return undefined;
    windows = wider;
    const read = wider as LogWindow[];
    const records = inHistoryOrder(read, source.merged);
    if (wholeLogs(read) || enough(records, since)) return { windows: read, records };
    since = doubled(since, source.now);
  }
}

/** A record with a start that parses, at or after `since`. */
