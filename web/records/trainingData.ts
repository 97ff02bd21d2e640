// The page's training-data store: one instance bound to the host's training
// files and the web view's browser storage.

import { hostTrainingFiles } from '../host/trainingFiles';
import { readTrainingSummary } from '../host/trainingSummary';
import { loadStartSummary as loadFromSummaries, type StartSummary } from './startSummary';
import { createTrainingDataStore, type TrainingDataStore, type UnsentTrainingData } from './trainingDataStore';
import { isDesktopShell } from '../host/bridge';
import type { SessionRecord, TrainingData } from './trainingTypes';

const makeStore = () =>
  createTrainingDataStore({
    files: hostTrainingFiles,
    storage: () => window.localStorage,
    inShell: isDesktopShell,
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

/** The accounts' data with only the sessions not yet sent: what an upload pass reads. */
export function loadUnsentTrainingData(accountIds: string[], isSent: (sessionId: string) => boolean): Promise<UnsentTrainingData> {
  return store.loadUnsentTrainingData(accountIds, isSent);
}

export function saveTrainingData(data: TrainingData, accountId: string): Promise<void> {
  return store.saveTrainingData(data, accountId);
}

export function appendSessionVerified(data: TrainingData, record: SessionRecord, accountId: string): Promise<TrainingData> {
  return store.appendSessionVerified(data, record, accountId);
}

/** The start's participants and home figures from the host's summaries; nothing outside the shell or when they cannot answer. */
export async function loadStartSummary(accountIds: string[]): Promise<StartSummary | undefined> {
  return isDesktopShell() ? loadFromSummaries(accountIds, readTrainingSummary) : undefined;
}

export { newParticipant, ageFromBirthDate } from './participants';
