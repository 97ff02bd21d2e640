// What the leaderboard reads when the history is not loaded: the records the
// boards can see, read back from the logs' ends only as far as they need, and
// ordered as the whole history would hold them, so every figure is the one
// the whole history gives.
import { readTrainingSummary } from '../host/trainingSummary';
import { cacheHoldsMore, earliestCachedStart, startMs } from '../records/logWindow';
import type { TextStorage } from '../records/recoveryCache';
import type { SessionRecord } from '../records/trainingTypes';
import { readUntil, type WindowSource } from './logWindowReads';
import { boardRoundsByParticipant, boardsSince, checkInStreak } from './leaderboard';
import { levelOf } from './levels';

export interface BoardRecords {
  /** The beat-game records the boards read (the rest started before last week). */
  sessions: SessionRecord[];
  /** The selected participant's level rounds the initial choices read. */
  choiceSessions: SessionRecord[];
}

export interface BoardSource extends WindowSource {
  selectedId: string;
  storage: TextStorage;
}

/** Every check-in streak ends on a day the records cover whole. */
function streaksCovered(records: SessionRecord[], since: number, now: Date): boolean {
  for (const own of boardRoundsByParticipant(records).values()) {
    if (checkInStreak(own, now).before.getTime() < since) return false;
  }
  return true;
}

/**
 * The participant's newest level round is among the records: one started
 * since then is, and the first one in order has a start (one without a start
 * would win only by coming first in the whole history).
 */
function newestLevelRoundCovered(records: SessionRecord[], since: number): boolean {
  const first = records[0];
  return first !== undefined && !Number.isNaN(startMs(first)) && records.some((r) => startMs(r) >= since);
}

/**
 * No log holds a round with a level of the participant's, by its summary:
 * the initial choices need none read (looking for one would read the whole
 * log). Browser storage holds none the files lack: the boards' windows
 * reached back to its earliest round and found it all.
 */
async function noLevelRounds({ accountIds, selectedId }: BoardSource): Promise<boolean> {
  for (const id of accountIds) {
    const summary = await readTrainingSummary(id);
    if (!summary.current || summary.levelRounds === undefined || summary.levelRounds[selectedId] !== undefined) return false;
  }
  return true;
}

/** The leaderboard's records; nothing when only the whole history can give them exactly. */
export async function loadBoardRecords(source: BoardSource): Promise<BoardRecords | undefined> {
  const since = boardsSince(source.now);
  // Back to the earliest cached session, so that one the windows lack is one the files lack.
  const floors = source.accountIds.map((id) => earliestCachedStart(id, source.storage));
  const boards = await readUntil(source, since, floors, {}, (records, from) => streaksCovered(records, from, source.now));
  if (!boards) return undefined;
  if (source.accountIds.some((id, i) => cacheHoldsMore(id, boards.windows[i], source.storage))) return undefined;
  if (await noLevelRounds(source)) return { sessions: boards.records, choiceSessions: [] };
  // Only the participant's level rounds are kept, however far back they lie.
  const levelRound = (r: SessionRecord) => r.participantId === source.selectedId && levelOf(r) !== undefined;
  const choices = await readUntil(
    source,
    since,
    source.accountIds.map(() => Infinity),
    { participantId: source.selectedId, levelRounds: true, keep: levelRound },
    (records, from) => newestLevelRoundCovered(records, from),
  );
  if (!choices) return undefined;
  return { sessions: boards.records, choiceSessions: choices.records };
}
