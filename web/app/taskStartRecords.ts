// What starting a beat game reads while the history is not loaded: the
// participant's newest free rounds of the game, which give its start tempo and
// level, and its level rounds, which give the level map's stars. Read from the
// logs' ends as far as they need, so both are the ones the whole history gives.
import { readNewestRecords } from '../host/trainingSessionPages';
import { cacheHoldsMore, earliestCachedStart, startMs, type LogWindow } from '../records/logWindow';
import { isAssessmentRecord } from '../records/assessmentRecords';
import type { TextStorage } from '../records/recoveryCache';
import type { SessionRecord } from '../records/trainingTypes';
import { isBeatTask, levelOf } from './levels';
import { readUntil, type WindowSource } from './logWindowReads';
import { isEndedEarly } from './roundEnd';

export interface TaskStartRecords {
  /** The participant's free rounds of the game that may decide its start, newest first as the whole history holds them. */
  freeRounds: SessionRecord[];
  /** Every level round of the participant's in the game. */
  levelRounds: SessionRecord[];
}

export interface TaskStartSource extends WindowSource {
  participantId: string;
  task: string;
  storage: TextStorage;
}

const DAY_MS = 24 * 3_600_000;
/** The first span read back from now. */
const FIRST_SPAN_MS = 7 * DAY_MS;
// The start picks rounds by their start as text. Two zones' wall clocks lie at
// most two days apart, so a round started this much after the window's edge
// sorts above every round the window leaves out, whatever zone either was
// written in.
const SURE_MARGIN_MS = 3 * DAY_MS;
const wallClockStart = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}/;

function surelyNewer(record: SessionRecord, since: number): boolean {
  return typeof record.startedAt === 'string' && wallClockStart.test(record.startedAt) && startMs(record) >= since + SURE_MARGIN_MS;
}

/** The round the start takes its tempo from and the two that smart tempo weighs are among the records. */
function newestFreeRoundsCovered(records: SessionRecord[], since: number): boolean {
  const sure = records.filter((r) => surelyNewer(r, since) && !isAssessmentRecord(r));
  return sure.filter((r) => !isEndedEarly(r)).length >= 2;
}

/**
 * Where the first span is measured back from: the start of the participant's
 * newest record in any of the logs when that is earlier than now, so a
 * participant who has not trained for months is not read back from today.
 */
async function lastTrained({ accountIds, participantId, now }: TaskStartSource): Promise<Date> {
  let latest = -Infinity;
  for (const id of accountIds) {
    const [newest] = (await readNewestRecords(id, { participantId }, 1)).sessions;
    const at = newest ? startMs(newest) : NaN;
    if (at > latest) latest = at;
  }
  return latest < now.getTime() ? new Date(latest) : now;
}

const cacheLacks = (source: TaskStartSource, windows: readonly LogWindow[], keep: (r: SessionRecord) => boolean) =>
  source.accountIds.some((id, i) => cacheHoldsMore(id, windows[i], source.storage, keep));

/** The records a game's start reads; nothing when only the whole history can give them exactly. */
export async function loadTaskStartRecords(source: TaskStartSource): Promise<TaskStartRecords | undefined> {
  const { participantId, task, now } = source;
  // Other games start the same whatever was played before.
  if (!isBeatTask(task)) return { freeRounds: [], levelRounds: [] };
  const own = (r: SessionRecord) => r.participantId === participantId && r.task === task;
  const free = (r: SessionRecord) => own(r) && levelOf(r) === undefined;
  const level = (r: SessionRecord) => own(r) && levelOf(r) !== undefined;
  // Back to the earliest cached round, so that one the windows lack is one the files lack.
  const floors = source.accountIds.map((id) => earliestCachedStart(id, source.storage, free));
  const readFree = async () => {
    const reference = await lastTrained(source);
    return readUntil({ ...source, now: reference }, reference.getTime() - FIRST_SPAN_MS, floors, { participantId, keep: free }, newestFreeRoundsCovered);
  };
  // Every level round counts, so the logs are read whole, the host passing on only those.
  const readLevels = () =>
    readUntil(source, now.getTime() - FIRST_SPAN_MS, source.accountIds.map(() => Infinity), { participantId, levelRounds: true, keep: level }, () => false);
  const [freeRead, levelRead] = await Promise.all([readFree(), readLevels()]);
  if (!freeRead || cacheLacks(source, freeRead.windows, free)) return undefined;
  if (!levelRead || cacheLacks(source, levelRead.windows, level)) return undefined;
  return { freeRounds: freeRead.records, levelRounds: levelRead.records };
}
