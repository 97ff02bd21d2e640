// What starting a beat game reads while the history is not loaded: the
// participant's newest free rounds of the game, which give its start tempo and
// level, read from the logs' ends as far as they need, so they are the ones
// the whole history gives; and the level map's stars, from the host's summaries.
import { readNewestRecords } from '../host/trainingSessionPages';
import { readTrainingSummary } from '../host/trainingSummary';
import { cachedSessions, cacheHoldsMore, earliestCachedStart, startMs, type LogWindow } from '../records/logWindow';
import { isAssessmentRecord } from '../records/assessmentRecords';
import type { TextStorage } from '../records/recoveryCache';
import type { SessionRecord } from '../records/trainingTypes';
import { isBeatTask, levelOf, levelProgress, progressOfStars, type LevelProgress } from './levels';
import { readUntil, type WindowSource } from './logWindowReads';
import { isEndedEarly } from './roundEnd';

export interface TaskStartRecords {
  /** The participant's free rounds of the game that may decide its start, newest first as the whole history holds them. */
  freeRounds: SessionRecord[];
  /** The participant's level map in the game. */
  levels: LevelProgress;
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
  // Without a newest record whose start parses, from now: an instant that is no number cannot be located.
  return latest > -Infinity && latest < now.getTime() ? new Date(latest) : now;
}

const validStars = (stars: unknown): stars is number[] =>
  Array.isArray(stars) && stars.length === 10 && stars.every((s) => Number.isInteger(s) && s >= 0 && s <= 3);

/**
 * The level map's stars from each log's summary, nothing while one is being
 * rebuilt. A round browser storage keeps is laid over them: the whole read
 * puts back one the files lack, and a best of stars counts one the files hold
 * no more than once.
 */
async function summaryLevels({ accountIds, participantId, task, storage }: TaskStartSource, keep: (r: SessionRecord) => boolean) {
  const none = levelProgress([], task).stars;
  const stars = [...none];
  for (const id of accountIds) {
    const summary = await readTrainingSummary(id);
    if (!summary.current) return undefined;
    const own = summary.levels?.[participantId]?.[task] ?? none;
    if (!validStars(own)) return undefined;
    const cached = levelProgress(cachedSessions(id, storage, keep), task).stars;
    stars.forEach((best, i) => (stars[i] = Math.max(best, own[i], cached[i])));
  }
  return progressOfStars(stars);
}

const cacheLacks = (source: TaskStartSource, windows: readonly LogWindow[], keep: (r: SessionRecord) => boolean) =>
  source.accountIds.some((id, i) => cacheHoldsMore(id, windows[i], source.storage, keep));

/** The records a game's start reads; nothing when only the whole history can give them exactly. */
export async function loadTaskStartRecords(source: TaskStartSource): Promise<TaskStartRecords | undefined> {
  const { participantId, task } = source;
  // Other games start the same whatever was played before.
  if (!isBeatTask(task)) return { freeRounds: [], levels: levelProgress([], task) };
  const own = (r: SessionRecord) => r.participantId === participantId && r.task === task;
  const free = (r: SessionRecord) => own(r) && levelOf(r) === undefined;
  const level = (r: SessionRecord) => own(r) && levelOf(r) !== undefined;
  // Back to the earliest cached round, so that one the windows lack is one the files lack.
  const floors = source.accountIds.map((id) => earliestCachedStart(id, source.storage, free));
  const readFree = async () => {
    const reference = await lastTrained(source);
    return readUntil({ ...source, now: reference }, reference.getTime() - FIRST_SPAN_MS, floors, { participantId, keep: free }, newestFreeRoundsCovered);
  };
  const [freeRead, levels] = await Promise.all([readFree(), summaryLevels(source, level)]);
  if (!freeRead || cacheLacks(source, freeRead.windows, free) || !levels) return undefined;
  return { freeRounds: freeRead.records, levels };
}
