// The page's training-data store: one instance bound to the host's training
// files and the web view's browser storage.

import { hostTrainingFiles } from '../host/trainingFiles';
import { readSettledSummary } from '../host/trainingSummary';
import { loadStartSummary as loadFromSummaries, type StartSummary } from './startSummary';
import { readSessionPage } from '../host/trainingSessionPages';
import { createTrainingDataStore, type RecordDigests, type TrainingDataStore } from './trainingDataStore';
import { readTrainingDigests, readTrainingDigestsFrom, writeTrainingDigests } from '../host/trainingDigests';
import { isDesktopShell } from '../host/bridge';
import type { Participant, SessionRecord, TrainingData } from './trainingTypes';
import type { SessionIndex, UnsentSessions } from './unsentSessions';

const makeStore = () =>
  createTrainingDataStore({
    files: hostTrainingFiles,
    storage: () => window.localStorage,
    inShell: isDesktopShell,
    pages: { readPage: readSessionPage },
    digestFiles: { read: readTrainingDigests, write: writeTrainingDigests, readFrom: readTrainingDigestsFrom },
  });
let store: TrainingDataStore = makeStore();

/** Starts afresh, forgetting what was read (tests give each case new files). */
export function resetTrainingDataStore(): void {
  store = makeStore();
}

export function loadTrainingData(accountId: string): Promise<TrainingData> {
  return store.loadTrainingData(accountId);
}

export function loadTrainingDataForAccounts(accountIds: string[]): Promise<TrainingData> {
  return store.loadTrainingDataForAccounts(accountIds);
}

/** The accounts' sessions an upload pass sends, read a batch at a time. */
export function loadUnsentSessions(accountIds: string[], wanted: (session: SessionIndex) => boolean): Promise<UnsentSessions> {
  return store.loadUnsentSessions(accountIds, wanted);
}

/** The accounts whose whole data the page holds (tests look at it). */
export function heldAccounts(): string[] {
  return store.heldAccounts();
}

export function saveTrainingData(data: TrainingData, accountId: string): Promise<void> {
  return store.saveTrainingData(data, accountId);
}

/** Stores a new participant; in the shell without reading the account's sessions when it can. */
export function saveNewParticipant(participant: Participant, accountId: string): Promise<void> {
  return store.addParticipant(participant, accountId);
}

export function appendSessionVerified(data: TrainingData, record: SessionRecord, accountId: string, digests?: RecordDigests): Promise<TrainingData> {
  return store.appendSessionVerified(data, record, accountId, digests);
}

/** Appends a finished record, in the shell without reading the account's sessions when it can; false when it could not. */
export function appendUnread(record: SessionRecord, accountId: string, digests?: RecordDigests): Promise<boolean> {
  return store.appendUnread(record, accountId, digests);
}

/** The digests beside the account's log, oldest first; null when they do not cover it. */
export function readDigests(accountId: string, version: string): Promise<unknown[] | null> {
  return store.readDigests(accountId, version);
}

/** The digests beside the account's log and the length they cover; with `from`, those from the last one made for a log that long. */
export function readDigestsFrom(accountId: string, version: string, from?: number): Promise<{ digests: unknown[]; to: number } | null> {
  return store.readDigestsFrom(accountId, version, from);
}

/** Brings the digests beside a held account's log up to date, in the background. */
export function keepDigests(accountId: string, digests: RecordDigests): void {
  store.keepDigests(accountId, digests);
}

/** The start's participants and home figures from the host's summaries; nothing outside the shell or when they cannot answer. */
export async function loadStartSummary(accountIds: string[]): Promise<StartSummary | undefined> {
  return isDesktopShell() ? loadFromSummaries(accountIds, readSettledSummary) : undefined;
}

export { newParticipant, ageFromBirthDate } from './participants';
