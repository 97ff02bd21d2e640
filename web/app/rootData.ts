// The root's calls into the account and training-data stores, in one place.
import { isAdmin, listAccounts, type Account } from '../accounts/accountStore';
import type { StartSummary } from '../records/startSummary';
import {
  heldAccounts,
  keepDigests,
  loadStartSummary,
  loadTrainingData,
  loadTrainingDataForAccounts,
  newParticipant,
  readDigests,
  saveNewParticipant,
  saveTrainingData,
} from '../records/trainingData';
import { loadBoardRecords, type BoardRecords } from './boardRecords';
import { isRhythmTaskOrLegacy } from './gameRegistry';
import { loadPrescriptionRecords } from './prescriptionRecords';
import { loadTaskStartRecords, type TaskStartRecords } from './taskStartRecords';
import type { Prescription } from './prescriptions';
import type { HistoryFigures } from './historyFigures';
import { figureDigests, FIGURES_VERSION, takeStoredFigures } from './storedFigures';
import { betweenOtherWork } from '../lib/idleSlices';
import type { Gender, Participant, SessionRecord, TrainingData } from '../records/trainingTypes';

export interface AccountData {
  accounts: Account[];
  data: TrainingData;
}

/** The accounts whose data the account may see: every account for an administrator (their data merged), else its own. */
function visibleAccountIds(account: Account, accounts: readonly Account[]): string[] {
  return isAdmin(account) ? accounts.map((a) => a.id) : [account.id];
}

/** The accounts, and the data the account may see. */
export async function loadAccountData(account: Account): Promise<AccountData> {
  const accounts = await listAccounts();
  const ids = visibleAccountIds(account, accounts);
  const data = isAdmin(account) ? await loadTrainingDataForAccounts(ids) : await loadTrainingData(account.id);
  return { accounts, data };
}

/** The leaderboard's records of the data the account may see, without its whole history; nothing when only that can give them. */
export async function loadAccountBoardRecords(account: Account, selectedId: string): Promise<BoardRecords | undefined> {
  const accounts = await listAccounts();
  return loadBoardRecords({
    accountIds: visibleAccountIds(account, accounts),
    merged: isAdmin(account),
    selectedId,
    storage: window.localStorage,
    now: new Date(),
  });
}

/** The records home's prescription box reads, of the data the account may see, without its whole history; nothing when only that can give them. */
export async function loadAccountPrescriptionRecords(account: Account, prescription: Prescription): Promise<SessionRecord[] | undefined> {
  const accounts = await listAccounts();
  return loadPrescriptionRecords({ accountIds: visibleAccountIds(account, accounts), prescription, storage: window.localStorage, now: new Date() });
}

/** The records a game's start reads, of the data the account may see, without its whole history; nothing when only that can give them. */
export async function loadAccountTaskStartRecords(account: Account, participantId: string, task: string): Promise<TaskStartRecords | undefined> {
  const accounts = await listAccounts();
  return loadTaskStartRecords({
    accountIds: visibleAccountIds(account, accounts),
    merged: isAdmin(account),
    participantId,
    task,
    storage: window.localStorage,
    now: new Date(),
  });
}

/**
 * The figures of a participant's earlier beat-game rounds, kept beside the
 * account's log, for a round played without the history read; nothing when
 * they do not cover the log (the history is read instead).
 */
export async function loadParticipantFigures(accountId: string, participantId: string): Promise<HistoryFigures[] | undefined> {
  const stored = await readDigests(accountId, FIGURES_VERSION);
  const own: HistoryFigures[] = [];
  // A long history's figures are read between the page's other work.
  const take = (figures: HistoryFigures) => isParticipantRhythmRound(figures, participantId) && own.push(figures);
  return stored && (await takeStoredFigures(stored, take, betweenOtherWork)) ? own : undefined;
}

/** Brings the figures beside each log the page holds whole up to date, in the background. */
export function keepHeldFigures(): void {
  for (const accountId of heldAccounts()) keepDigests(accountId, figureDigests);
}

export type AccountStart = StartSummary & { accounts: Account[] };

/**
 * What home needs of the data the account may see, from the host's summaries
 * without reading the history; nothing when they cannot give it (the whole
 * data is read instead).
 */
export async function loadAccountStart(account: Account): Promise<AccountStart | undefined> {
  const accounts = await listAccounts();
  const start = await loadStartSummary(isAdmin(account) ? accounts.map((a) => a.id) : [account.id]);
  return start && { ...start, accounts };
}

/**
 * A student without participants gets one named after the account. When it
 * cannot be stored the store has reported why; loading still ends, with the
 * participant kept in memory, so the app never hangs on its loading screen.
 */
export async function withStudentParticipant(account: Account, data: TrainingData): Promise<TrainingData> {
  if (account.role !== 'student' || data.participants.length > 0) return data;
  const participant = newParticipant(account.name, undefined, 'unspecified', account.id);
  const next = { ...data, participants: [...data.participants, participant] };
  try {
    await saveTrainingData(next, account.id);
  } catch {
    // Shown through the storage-issue banner.
  }
  return next;
}

/** Adds a participant to the account's own data and stores it; a store failure reaches the caller. */
export async function addParticipant(account: Account, name: string, birthDate: string | undefined, gender: Gender): Promise<Participant> {
  const participant = newParticipant(name, birthDate, gender, account.id);
  await saveNewParticipant(participant, account.id);
  return participant;
}

export function activeParticipants(data: TrainingData): Participant[] {
  return data.participants.filter((p) => p.archived !== true);
}

/** The stored selection when that participant is active, else the first active one, else none. */
export function initialSelection(active: Participant[], storedId: string): string {
  return active.some((p) => p.id === storedId) ? storedId : (active[0]?.id ?? '');
}

const isParticipantRhythmRound = (s: Pick<SessionRecord, 'participantId' | 'task'>, participantId: string) =>
  s.participantId === participantId && isRhythmTaskOrLegacy(s.task);

/** A participant's beat-game records, or their figures (the history home, settings, records and result view read). */
export function participantRhythmSessions<T extends Pick<SessionRecord, 'participantId' | 'task'>>(sessions: readonly T[], participantId: string): T[] {
  return sessions.filter((s) => isParticipantRhythmRound(s, participantId));
}
