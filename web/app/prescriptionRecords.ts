// What home's prescription box reads while the history is not loaded: the
// participant's beat-game records since the box's cut-off, from the newest
// part of each visible account's log, so its figures are the ones the whole
// history gives.
import { cacheHoldsMore, earliestCachedStart, widenLogWindow } from '../records/logWindow';
import type { TextStorage } from '../records/recoveryCache';
import type { SessionRecord } from '../records/trainingTypes';
import { isRhythmTaskOrLegacy } from './gameRegistry';
import { prescriptionCutOff, type Prescription } from './prescriptions';

export interface PrescriptionSource {
  /** The accounts whose data the user sees. */
  accountIds: readonly string[];
  prescription: Prescription;
  storage: TextStorage;
  now: Date;
}

/**
 * The participant's beat-game records that may have started since the cut-off
 * (in no particular order); nothing when only the whole history can give them.
 */
export async function loadPrescriptionRecords({ accountIds, prescription, storage, now }: PrescriptionSource): Promise<SessionRecord[] | undefined> {
  const { participantId } = prescription;
  const keep = (r: SessionRecord) => r.participantId === participantId && isRhythmTaskOrLegacy(r.task);
  const since = prescriptionCutOff(prescription, now);
  // Back to the earliest cached round, so that one the windows lack is one the files lack.
  const windows = await Promise.all(
    accountIds.map((id) => widenLogWindow(id, Math.min(since, earliestCachedStart(id, storage, keep)), { participantId, keep })),
  );
  const read = [];
  for (const [i, window] of windows.entries()) {
    if (!window || cacheHoldsMore(accountIds[i], window, storage, keep)) return undefined;
    read.push(...window.sessions);
  }
  return read;
}
