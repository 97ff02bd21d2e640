// A fake host answering the log-window commands from in-memory logs, for the
// tests of readers of the newest part of the logs.
import { installFakeHost, type FakeHost } from '../../host/testing/fakeHost';

// The host's log as the fake answers it: a record's "byte" is its index, and
// a start the host reads is an ISO time with a zone (any other is read always).
const hostIso = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d{3})?)?(Z|[+-]\d{2}:\d{2})$/;
const hostStart = (r: Record<string, unknown>) =>
  typeof r.startedAt === 'string' && hostIso.test(r.startedAt) ? Date.parse(r.startedAt) : Infinity;

export type Logs = Record<string, Array<Record<string, unknown>>>;
export type PageArgs = { accountId: string; beforeByte?: number | null; afterByte?: number; limit: number; participantId?: string; levelRounds?: boolean };

/** By participant id, then game: the best stars of levels 1 to 10, as the host's summary gives them. */
export type SummaryLevels = Record<string, Record<string, number[]>>;

const level = (r: Record<string, unknown>) => typeof r.rhythmLevel === 'number' && r.rhythmLevel !== 0;

export function logsHost(logs: Logs, stale: readonly string[] = [], levelsOf: (log: Logs[string]) => SummaryLevels = () => ({})): FakeHost {
  return installFakeHost({
    read_training_summary: (args) => {
      const { accountId } = args as { accountId: string };
      if (stale.includes(accountId)) return { current: false };
      const log = logs[accountId] ?? [];
      const levelRounds: Record<string, number> = {};
      for (const r of log) if (level(r) && typeof r.participantId === 'string') levelRounds[r.participantId] = (levelRounds[r.participantId] ?? 0) + 1;
      return { current: true, figures: {}, levels: levelsOf(log), levelRounds, meta: null };
    },
    locate_training_since: (args) => {
      const { accountId, since } = args as { accountId: string; since: unknown };
      // As the host: an instant that is no number (NaN crosses as null) is refused.
      if (typeof since !== 'number') throw 'invalid args `since` for command `locate_training_since`: type must be number';
      const log = logs[accountId] ?? [];
      if (stale.includes(accountId)) return { current: false };
      let latest = -Infinity;
      for (const [i, r] of log.entries()) {
        const start = hostStart(r);
        if (start <= latest) continue;
        latest = start;
        if (start >= since) return { current: true, fromByte: i, logBytes: log.length };
      }
      return { current: true, fromByte: log.length, logBytes: log.length };
    },
    read_training_sessions: (args) => {
      const { accountId, beforeByte, afterByte = 0, limit, participantId, levelRounds } = args as PageArgs;
      const log = logs[accountId] ?? [];
      const sessions = [];
      let cursor = beforeByte ?? log.length;
      while (cursor > afterByte && sessions.length < limit) {
        cursor -= 1;
        const r = log[cursor];
        if ((!participantId || r.participantId === participantId) && (!levelRounds || level(r))) sessions.push(r);
      }
      return { sessions, nextBefore: cursor > afterByte ? cursor : null };
    },
  });
}
