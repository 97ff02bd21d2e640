// One record read back from an account's log without the rest of the history:
// from the end of the log down to where records that started with it begin.
import { locateTrainingSince, readNewestRecords } from '../host/trainingSessionPages';
import { startMs } from './logWindow';
import { normalizeTrainingData } from './trainingDataShape';
import type { SessionRecord } from './trainingTypes';

export interface LoggedRound {
  id: string;
  participantId: string;
  startedAt: string;
}

/** Where the host's summary says records that started at `at` begin; undefined where it cannot say (the whole log is looked through). */
async function lowestByte(accountId: string, at: number): Promise<number | undefined> {
  if (!Number.isFinite(at)) return undefined;
  const where = await locateTrainingSince(accountId, at);
  return where.current ? where.fromByte : undefined;
}

/** The newest record of the round's id, normalised as the whole read does, or undefined when the log holds none. */
export async function readLoggedRecord(accountId: string, round: LoggedRound): Promise<SessionRecord | undefined> {
  const afterByte = await lowestByte(accountId, startMs(round));
  // The host passes over the lines without the id unparsed.
  const query = { participantId: round.participantId, id: round.id, ...(afterByte === undefined ? {} : { afterByte }) };
  const { sessions } = await readNewestRecords(accountId, query, 1);
  return sessions.length === 0 ? undefined : normalizeTrainingData({ sessions }, accountId).sessions[0];
}
